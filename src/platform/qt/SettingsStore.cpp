/*
 * Opens settings.ini in INI format in the given folder, or the data folder when none is given, and
 * keeps the folder and file to their owner.
 */
#include "platform/qt/SettingsStore.h"

#include <QDir>
#include <QFile>

#include "platform/ResourcePaths.h"

namespace tessely {

SettingsStore::SettingsStore(const QString& folder) {
    QString dir = folder.isEmpty() ? QString::fromStdString(ResourcePaths::DataFolder()) : folder;
    QDir().mkpath(dir);
    // The rights are set even when the folder already existed, so a folder with wider rights is
    // narrowed too.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_settings =
        std::make_unique<QSettings>(dir + QStringLiteral("/settings.ini"), QSettings::IniFormat);
}

SettingsStore::~SettingsStore() { Sync(); }

bool SettingsStore::Sync() {
    m_settings->sync();
    // The rights are set after sync, because the file may only appear on its first write.
    QFile::setPermissions(m_settings->fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return m_settings->status() == QSettings::NoError;
}

}  // namespace tessely
