#pragma once
// The application's settings: the options record ("AppOption.data") and the per-user
// settings store behind it (recent files, first-run flag, tips). One object for the whole
// application; whoever depends on a value listens to changed() and applies the new value
// when it happens, instead of copying it once when it is made.

#include <QObject>
#include <QSettings>
#include <memory>
#include <string>

#include "model/CAppOption.h"

namespace tessely {

class SettingsStore;

class AppSettings : public QObject {
    Q_OBJECT
public:
    // Groups of options that consumers apply together.
    enum class Key {
        Autosave,       // m_autosave, m_autosaveInterval
        MaxImports,     // m_maxSimultaneousImports
        Downloads,      // m_connection, m_maxDownloadBytes, the capture limits
        PageLoading,    // the loading flags and pop-up blocking of the web views
        EditorDisplay,  // the editor's display and activation options
        OpenNotes,      // m_openNotesForViewing
        HotKey,         // m_hotKey
        Docking,        // m_dockAtScreenEdge, m_snapToCorner, m_dockingEdge
        WindowRect,     // m_windowRect
        StartUp,        // m_openLastNotebook
        Other,          // everything else (date format, search history, quick import)
    };
    Q_ENUM(Key)

    // The store lives in dataFolder (empty: the data folder of ResourcePaths), where the
    // options file is read from and written to as well.
    explicit AppSettings(const std::string& dataFolder = {}, QObject* parent = nullptr);
    ~AppSettings() override;

    const CAppOption& Options() const { return m_options; }
    // Replaces the options and tells listeners once for each group that changed.
    void SetOptions(const CAppOption& options);
    // Changes the options in place through edit, then as SetOptions.
    template <typename Edit>
    void Change(Edit&& edit) {
        CAppOption next = m_options;
        edit(next);
        SetOptions(next);
    }

    // Reads the options file; see CAppOption::Load. Listeners hear of every group that
    // changed.
    bool Load();
    // Writes the options file atomically (0600) and syncs the store; false with error set
    // when either could not be written.
    bool Save(std::string& error);

    QSettings& Store();
    bool SyncStore();
    const std::string& DataFolder() const { return m_dataFolder; }

    // Which groups differ between two records.
    static std::vector<Key> ChangedKeys(const CAppOption& before, const CAppOption& after);

signals:
    void changed(tessely::AppSettings::Key key);

private:
    std::string m_dataFolder;
    CAppOption m_options;
    std::unique_ptr<SettingsStore> m_store;
};

}  // namespace tessely
