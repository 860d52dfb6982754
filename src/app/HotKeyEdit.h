#pragma once
// A field that shows a key combination and records the one the user presses, instead of
// taking the keys as text.

#include <QLineEdit>
#include <cstdint>

namespace tessely {

class HotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit HotKeyEdit(QWidget* parent = nullptr);

    // The classic key number of a Qt key: '0'-'9' and 'A'-'Z' by their character codes, F1-F12
    // as 112-123; 0 for any other key.
    static std::int32_t KeyCode(int qtKey);

signals:
    // Every key pressed here, with the modifiers held; the owner decides whether it is taken.
    void keyOffered(bool ctrl, bool shift, bool alt, std::int32_t keyCode);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace tessely
