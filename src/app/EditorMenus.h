#pragma once
// The note editor's menus (Format, Insert, Table, Position, and the editing entries of
// Edit) and the format toolbar with its font boxes, kept in step with the editor of the
// active notebook window.

#include <QToolBar>
#include <functional>

class QComboBox;
class QFontComboBox;
class QKeySequence;
class QMenu;
class QMenuBar;

namespace tessely {

class CNoteEditView;

// Adds a command to a menu and returns its action; the frame's own AddCommand.
using AddCommandFn = std::function<QAction*(QMenu*, int, const QKeySequence&)>;

// The editing entries of the Edit menu, then the Format, Insert, Table and Position
// menus before the menu before (null: at the end).
void AddEditorMenus(QMenuBar* bar, QMenu* edit, QAction* before, const AddCommandFn& add);

// A swatch of a colour menu entry (0..15, 16 automatic).
QIcon ColourSwatch(int entry);

class FormatToolBar : public QToolBar {
    Q_OBJECT
public:
    using EditorFn = std::function<CNoteEditView*()>;

    // actionFor gives the frame's action of a command, for the toolbar's buttons; editor
    // gives the editor of the active window when it is shown, else null.
    FormatToolBar(const std::function<QAction*(int)>& actionFor, EditorFn editor,
                  QWidget* parent = nullptr);

    // Brings the font boxes in step with the editor's selection.
    void Sync();
    QFontComboBox* FontNameBox() const { return m_name; }
    QComboBox* FontSizeBox() const { return m_size; }

private:
    EditorFn m_editor;
    QFontComboBox* m_name = nullptr;
    QComboBox* m_size = nullptr;
};

}  // namespace tessely
