#pragma once
// The settings a desktop keeps per user (recent files, first-run flag, tip settings):
// an INI file "settings.ini" in the data folder, readable by its owner only.

#include <QSettings>
#include <memory>

namespace tessely {

class SettingsStore {
public:
    // Opens the store in folder, or in the data folder when folder is empty.
    explicit SettingsStore(const QString& folder = {});
    ~SettingsStore();

    QSettings& Settings() { return *m_settings; }
    // Writes pending changes and keeps the file private; false when it could not be written.
    bool Sync();

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace tessely
