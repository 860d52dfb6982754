#pragma once
// What the application shares with every notebook window and its views: the settings, the
// command registry, the note clipboard, the drag in progress and the working area where
// notes are written for display. The application owns one; windows and views are handed it, never
// reach for a global, so tests make their own.

#include <string>

#include "content/WorkingArea.h"
#include "views/CommandRegistry.h"
#include "views/DragSet.h"
#include "views/NoteClipboard.h"

namespace tessely {

class AppSettings;

class ViewContext {
public:
    ViewContext(AppSettings& settings, std::string workingRoot)
        : m_settings(settings), m_workingArea(std::move(workingRoot)) {}
    ViewContext(const ViewContext&) = delete;
    ViewContext& operator=(const ViewContext&) = delete;

    AppSettings& Settings() const { return m_settings; }
    CommandRegistry& Commands() { return m_commands; }
    NoteClipboard& Clipboard() { return m_clipboard; }
    DragSet& Drag() { return m_drag; }
    WorkingArea& Working() { return m_workingArea; }
    // Shared by every note view: remote addresses are not fetched while offline.
    bool Offline() const { return m_offline; }
    void SetOffline(bool offline) { m_offline = offline; }

private:
    AppSettings& m_settings;
    CommandRegistry m_commands;
    NoteClipboard m_clipboard;
    DragSet m_drag;
    WorkingArea m_workingArea;
    bool m_offline = false;
};

}  // namespace tessely
