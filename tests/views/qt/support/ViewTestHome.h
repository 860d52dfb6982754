#pragma once
// What every view test sets up first: a private data folder and the English texts.

#include <QTemporaryDir>
#include <QtTest>

#include "platform/LanguageResources.h"
#include "views/UiText.h"

namespace tessely::test {

class ViewTestHome {
public:
    // Call from initTestCase: points TESSELY_HOME at a fresh folder and loads the texts.
    void Set() {
        QVERIFY(m_home.isValid());
        qputenv("TESSELY_HOME", m_home.path().toUtf8());
        QVERIFY(m_language.LoadFile(TESSELY_SOURCE_DIR "/resources/Language/TSLEng.txt"));
        SetUiLanguage(&m_language);
    }
    QString Path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    LanguageResources m_language;
};

}  // namespace tessely::test
