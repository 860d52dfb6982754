/*
 * Keeps the process's options record beside a SettingsStore in the same data folder, and reports
 * edits as groups of changed fields. Load and Change build a changed copy and pass it to
 * SetOptions. SetOptions compares the old and new records with ChangedKeys, replaces the record,
 * then emits changed once per group. Save writes the options record first and syncs the store only
 * when that worked.
 */
#include "views/AppSettings.h"

#include "platform/ResourcePaths.h"
#include "platform/qt/SettingsStore.h"

namespace tessely {

// m_dataFolder is declared before m_store, so it is already set when the store is made from it.
AppSettings::AppSettings(const std::string& dataFolder, QObject* parent)
    : QObject(parent),
      m_dataFolder(dataFolder.empty() ? ResourcePaths::DataFolder() : dataFolder),
      m_store(std::make_unique<SettingsStore>(QString::fromStdString(m_dataFolder))) {}

AppSettings::~AppSettings() = default;

std::vector<AppSettings::Key> AppSettings::ChangedKeys(const CAppOption& a, const CAppOption& b) {
    std::vector<Key> keys;
    auto check = [&keys](bool differs, Key key) {
        if (differs) keys.push_back(key);
    };
    check(a.m_autosave != b.m_autosave || a.m_autosaveInterval != b.m_autosaveInterval,
          Key::Autosave);
    check(a.m_maxSimultaneousImports != b.m_maxSimultaneousImports, Key::MaxImports);
    check(a.m_connection != b.m_connection || a.m_maxDownloadBytes != b.m_maxDownloadBytes ||
              a.m_maxCaptureBytes != b.m_maxCaptureBytes ||
              a.m_maxCaptureResources != b.m_maxCaptureResources,
          Key::Downloads);
    check(a.m_loadingFlag1 != b.m_loadingFlag1 || a.m_loadingFlag2 != b.m_loadingFlag2 ||
              a.m_loadingFlag3 != b.m_loadingFlag3 || a.m_popupBlocking != b.m_popupBlocking,
          Key::PageLoading);
    check(a.m_showDetails != b.m_showDetails || a.m_showBorders != b.m_showBorders ||
              a.m_activateDesignTimeControls != b.m_activateDesignTimeControls ||
              a.m_activateEmbeddedControls != b.m_activateEmbeddedControls ||
              a.m_activateApplets != b.m_activateApplets ||
              a.m_editPageOption != b.m_editPageOption,
          Key::EditorDisplay);
    check(a.m_openNotesForViewing != b.m_openNotesForViewing, Key::OpenNotes);
    check(a.m_hotKey != b.m_hotKey, Key::HotKey);
    check(a.m_dockAtScreenEdge != b.m_dockAtScreenEdge || a.m_snapToCorner != b.m_snapToCorner ||
              a.m_dockingEdge != b.m_dockingEdge,
          Key::Docking);
    check(a.m_windowRect != b.m_windowRect, Key::WindowRect);
    check(a.m_openLastNotebook != b.m_openLastNotebook, Key::StartUp);
    check(a.m_reserved != b.m_reserved || a.m_searchHistory != b.m_searchHistory ||
              a.m_lastTreeItem != b.m_lastTreeItem || a.m_dateFormat != b.m_dateFormat ||
              a.m_quickImportLinkOnly != b.m_quickImportLinkOnly ||
              a.m_quickImportLater != b.m_quickImportLater,
          Key::Other);
    // A field added to the record without a group here still reaches listeners.
    if (keys.empty() && a != b) keys.push_back(Key::Other);
    // Keys come in enum order, each at most once. For example, records that differ only in
    // m_hotKey and m_windowRect give HotKey, then WindowRect.
    return keys;
}

void AppSettings::SetOptions(const CAppOption& options) {
    std::vector<Key> keys = ChangedKeys(m_options, options);
    // The record is replaced before any signal, so a listener that reads Options() sees the new
    // values.
    m_options = options;
    for (Key key : keys) emit changed(key);
}

bool AppSettings::Load() {
    CAppOption next = m_options;
    // SetOptions runs even when Load fails, so whatever next holds afterwards becomes the record.
    bool ok = next.Load(m_dataFolder);
    SetOptions(next);
    return ok;
}

bool AppSettings::Save(std::string& error) {
    // When the options file fails, the store is not synced and error keeps what CAppOption::Save
    // set.
    if (!m_options.Save(m_dataFolder, error)) return false;
    if (!m_store->Sync()) {
        error = "could not write " + m_store->Settings().fileName().toStdString();
        return false;
    }
    return true;
}

QSettings& AppSettings::Store() { return m_store->Settings(); }

bool AppSettings::SyncStore() { return m_store->Sync(); }

}  // namespace tessely
