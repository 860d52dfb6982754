/*
 * Builds the note editor's menus and the format toolbar from command ids. Each QAction comes from
 * the frame through a callback, so a menu entry and a toolbar button for the same command share
 * one action and one checked and enabled state. Icons come from the desktop theme when it has
 * them; otherwise DrawnIcon paints a 16x16 picture for the formatting commands. FormatToolBar
 * keeps a function that returns the active editor and sends font name and size choices to it. Its
 * boxes show the page's font only as of the last Sync call, which the constructor makes once and
 * which has to be repeated whenever the editor or its selection changes.
 */
#include "app/EditorMenus.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>

#include "views/CNoteEditView.h"
#include "views/CommandIds.h"
#include "views/EditorValues.h"
#include "views/UiText.h"

namespace tessely {

namespace {

using namespace cmd;

constexpr int kTextFormatMenu = 33300;
constexpr int kTextInsertMenu = 33301;
constexpr int kTextTableMenu = 33302;
constexpr int kTextPositionMenu = 33303;
constexpr int kTextFormatBar = 33304;
constexpr int kColourLabelFirst = 32888;

// Entries outside kPalette, whether negative or past its end, fall back to the palette's window
// text colour.
QColor SwatchColour(int entry) {
    if (entry >= 0 && entry < int(kPalette.size())) {
        const PaletteColour& c = kPalette[std::size_t(entry)];
        return QColor(c.red, c.green, c.blue);
    }
    return QPalette().color(QPalette::WindowText);
}

// Toolbar pictures drawn here, for desktops without an icon theme.
QIcon DrawnIcon(int id) {
    // The pixmap starts fully transparent, so only the drawn strokes show over the toolbar. Ids
    // without a drawing return a null icon from the default case.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink = QPalette().color(QPalette::WindowText);
    p.setPen(ink);
    // Draws one centred serif letter at 13 pixels, styled like the command it stands for: bold B,
    // italic I, underlined U.
    auto letter = [&](const QString& text, bool bold, bool italic, bool underline) {
        QFont font = p.font();
        font.setPixelSize(13);
        font.setBold(bold);
        font.setItalic(italic);
        font.setUnderline(underline);
        font.setFamily(QStringLiteral("Serif"));
        p.setFont(font);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    };
    // Four lines of text in a paragraph, as the alignment shows them.
    auto lines = [&](int align, int indent) {
        // Alternating long and short lines suggest ragged text, with rows 3 pixels apart from y 3.
        // Each width is capped at 14 - indent. align < 0 starts at 1 + indent, align > 0 ends at x
        // 14, and 0 centres: a width-8 line centred starts at (16 - 8) / 2 = 4 and ends at 11.
        const int widths[] = {12, 8, 12, 6};
        for (int i = 0; i < 4; ++i) {
            const int w = std::min(widths[i], 14 - indent);
            int x = align < 0 ? 1 + indent : align > 0 ? 15 - w : (16 - w) / 2;
            p.drawLine(x, 3 + 3 * i, x + w - 1, 3 + 3 * i);
        }
    };
    switch (id) {
        case kBold: letter(QStringLiteral("B"), true, false, false); break;
        case kItalic: letter(QStringLiteral("I"), false, true, false); break;
        case kUnderline: letter(QStringLiteral("U"), false, false, true); break;
        case kAlignLeft: lines(-1, 0); break;
        case kAlignCenter: lines(0, 0); break;
        case kAlignRight: lines(1, 0); break;
        // Three rows 4 pixels apart, each with a 2x2 dot or a 5-pixel digit at the left and a line
        // from x 5 to 14 beside it. The digit font is set again on every row.
        case kNumbering:
        case kBullets:
            for (int i = 0; i < 3; ++i) {
                if (id == kBullets) {
                    p.fillRect(1, 3 + 4 * i, 2, 2, ink);
                } else {
                    QFont font = p.font();
                    font.setPixelSize(5);
                    p.setFont(font);
                    p.drawText(QRect(0, 1 + 4 * i, 4, 5), Qt::AlignCenter, QString::number(i + 1));
                }
                p.drawLine(5, 4 + 4 * i, 14, 4 + 4 * i);
            }
            break;
        // Both draw the indented text lines (indent 6, so the widths are capped at 8: 8, 8, 8, 6)
        // and a shaft at y 8 from x 1 to 4. The arrow head points right at x 4 for indent and left
        // at x 1 for outdent.
        case kOutdent:
        case kIndent:
            lines(-1, 6);
            p.drawLine(1, 8, 4, 8);
            if (id == kIndent) {
                p.drawLine(4, 8, 2, 6);
                p.drawLine(4, 8, 2, 10);
            } else {
                p.drawLine(1, 8, 3, 6);
                p.drawLine(1, 8, 3, 10);
            }
            break;
        case kHyperlink:
            // Two overlapping antialiased rounded rectangles in blue, as chain links. The pen and
            // the hint are changed only inside this picture.
            p.setPen(QPen(QColor(0, 0, 200), 1.5));
            p.setRenderHint(QPainter::Antialiasing, true);
            p.drawRoundedRect(QRectF(1.5, 5.5, 8, 5), 2.5, 2.5);
            p.drawRoundedRect(QRectF(6.5, 5.5, 8, 5), 2.5, 2.5);
            break;
        case kInsertTable:
            p.drawRect(1, 2, 13, 11);
            p.drawLine(1, 6, 14, 6);
            p.drawLine(1, 10, 14, 10);
            p.drawLine(6, 2, 6, 13);
            p.drawLine(10, 2, 10, 13);
            break;
        default: return QIcon();
    }
    return QIcon(pixmap);
}

// A theme icon wins. DrawnIcon is only the fallback and may itself be null for ids it has no
// drawing for.
QIcon ThemeIcon(const char* name, int id) {
    QIcon themed = QIcon::fromTheme(QString::fromLatin1(name));
    return themed.isNull() ? DrawnIcon(id) : themed;
}

}  // namespace

// The outline is dark grey whatever the fill, so a swatch of a pale colour still stands out on a
// light menu.
QIcon ColourSwatch(int entry) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.setBrush(SwatchColour(entry));
    painter.drawRect(1, 2, 13, 11);
    return QIcon(pixmap);
}

void AddEditorMenus(QMenuBar* bar, QMenu* edit, QAction* before, const AddCommandFn& addFn) {
    // Keys default to none. Every action is made by addFn, and these helpers only add checkability
    // or place menus.
    auto add = [&](QMenu* menu, int id, const QKeySequence& keys = QKeySequence()) {
        return addFn(menu, id, keys);
    };
    auto checkable = [&](QMenu* menu, int id, const QKeySequence& keys = {}) {
        QAction* action = add(menu, id, keys);
        action->setCheckable(true);
        return action;
    };
    // Each top-level menu is inserted before `before`, so creating Format, Insert, Table and
    // Position in this order leaves them side by side in that order, just ahead of it.
    auto menuBefore = [&](int titleId) {
        auto* menu = new QMenu(UiText(titleId), bar);
        bar->insertMenu(before, menu);
        return menu;
    };

    // The editing entries go after a separator at the end of the existing Edit menu, using the
    // platform's standard key sequences.
    edit->addSeparator();
    add(edit, kEditUndo, QKeySequence::Undo);
    add(edit, kEditRedo, QKeySequence::Redo);
    add(edit, kSelectAll, QKeySequence::SelectAll);
    add(edit, kFind, QKeySequence::Find);

    QMenu* format = menuBefore(kTextFormatMenu);
    add(format, kFontDialog);
    QMenu* style = format->addMenu(UiText(kStyleMenu));
    // One checkable entry per paragraph format, with ids running from kStyleFirst in
    // kParagraphFormats order. The text comes from each format's textId and replaces what addFn
    // set.
    for (int i = 0; i < int(kParagraphFormats.size()); ++i) {
        QAction* action = checkable(style, kStyleFirst + i);
        action->setText(UiText(kParagraphFormats[std::size_t(i)].textId));
    }
    format->addSeparator();
    checkable(format, kBold, QKeySequence::Bold);
    checkable(format, kItalic, QKeySequence::Italic);
    checkable(format, kUnderline, QKeySequence::Underline);
    QMenu* textColour = format->addMenu(UiText(kTextColourDrop));
    // Text colour entries get a swatch icon and keep the text addFn gave them. The background
    // entries below instead take their labels from kColourLabelFirst + i.
    for (int i = 0; i < kColourCount; ++i) {
        QAction* action = checkable(textColour, kTextColourFirst + i);
        action->setIcon(ColourSwatch(i));
    }
    format->addSeparator();
    checkable(format, kAlignLeft);
    checkable(format, kAlignCenter);
    checkable(format, kAlignRight);
    format->addSeparator();
    checkable(format, kNumbering);
    checkable(format, kBullets);
    add(format, kOutdent);
    add(format, kIndent);
    format->addSeparator();
    QMenu* background = format->addMenu(UiText(kBackColourMenu));
    for (int i = 0; i < kColourCount; ++i) {
        QAction* action = checkable(background, kBackColourFirst + i);
        action->setText(UiText(kColourLabelFirst + i));
        action->setIcon(ColourSwatch(i));
    }
    background->addSeparator();
    add(background, kBackColourDialog);

    QMenu* insert = menuBefore(kTextInsertMenu);
    // Of the Insert commands, only Hyperlink gets a key combination, Ctrl+K.
    add(insert, kHyperlink, QKeySequence(Qt::CTRL | Qt::Key_K));
    add(insert, kInsertTable);
    add(insert, kInsertDate);

    QMenu* table = menuBefore(kTextTableMenu);
    // Table commands are plain entries, in kTableCommands order.
    for (int id : kTableCommands) add(table, id);

    QMenu* position = menuBefore(kTextPositionMenu);
    // The Position menu mixes checkable toggles (absolute, lock, behind or above text, constrained
    // drag) with one-shot ordering and placement commands.
    checkable(position, kMakeAbsolute);
    checkable(position, kLockElement);
    position->addSeparator();
    add(position, kSendToBack);
    add(position, kBringToFront);
    add(position, kSendBackward);
    add(position, kBringForward);
    checkable(position, kBehindText);
    checkable(position, kAboveText);
    position->addSeparator();
    add(position, kNudge);
    add(position, kAlignGrid);
    checkable(position, kConstrainDrag);
}

FormatToolBar::FormatToolBar(const std::function<QAction*(int)>& actionFor, EditorFn editor,
                             QWidget* parent)
    : QToolBar(UiText(kTextFormatBar), parent), m_editor(std::move(editor)) {
    // Only the two font boxes belong to the toolbar itself. Every button reuses the frame's action
    // from actionFor, so pressing it runs the same command as the menu entry.
    setObjectName(QStringLiteral("FormatToolBar"));
    m_name = new QFontComboBox(this);
    m_name->setObjectName(QStringLiteral("fontNameBox"));
    m_name->setToolTip(UiText(kFontNameBox));
    m_name->setMinimumWidth(150);
    // Index -1 leaves the box blank until Sync finds a font on the page.
    m_name->setCurrentIndex(-1);
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("fontSizeBox"));
    m_size->setToolTip(UiText(kFontSizeBox));
    // Items are listed in kFontSizePoints order, so a box index is what SetFontSize receives and
    // what Sync maps back from state->fontSize.
    for (int points : kFontSizePoints) m_size->addItem(QString::number(points));
    m_size->setCurrentIndex(-1);
    addWidget(m_name);
    addWidget(m_size);
    // activated is emitted only for the user's choice, not for Sync's setCurrentIndex, so syncing
    // never sends a font back to the editor. Focus then returns to the editor so typing goes on in
    // the note.
    connect(m_name, &QComboBox::activated, this, [this] {
        if (CNoteEditView* e = m_editor()) {
            e->SetFontName(m_name->currentText());
            e->setFocus();
        }
    });
    // The index is sent, not the text: the editor takes a position in the size list.
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        if (CNoteEditView* e = m_editor()) {
            e->SetFontSize(index);
            e->setFocus();
        }
    });

    // Commands the frame has no action for are left out. A theme or drawn icon replaces the
    // action's own, so the menu entry shows the same picture.
    auto button = [&](int id, const char* icon) {
        QAction* action = actionFor(id);
        if (!action) return;
        QIcon themed = ThemeIcon(icon, id);
        if (!themed.isNull()) action->setIcon(themed);
        addAction(action);
    };
    addSeparator();
    button(kBold, "format-text-bold");
    button(kItalic, "format-text-italic");
    button(kUnderline, "format-text-underline");
    // The text colour and paragraph style menus drop down from buttons.
    auto dropDown = [&](int id, int first, int count) {
        // InstantPopup opens the menu on any click. Its entries are the frame's actions, so
        // choosing here or in the menu runs the same command; commands without an action are
        // skipped.
        auto* tool = new QToolButton(this);
        tool->setText(UiText(id));
        tool->setToolTip(UiText(id));
        tool->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(tool);
        for (int i = 0; i < count; ++i) {
            if (QAction* a = actionFor(first + i)) menu->addAction(a);
        }
        tool->setMenu(menu);
        addWidget(tool);
        return tool;
    };
    QToolButton* colourTool = dropDown(kTextColourDrop, kTextColourFirst, kColourCount);
    // The colour button shows the swatch of palette entry 9 as its picture.
    colourTool->setIcon(ColourSwatch(9));
    addSeparator();
    button(kAlignLeft, "format-justify-left");
    button(kAlignCenter, "format-justify-center");
    button(kAlignRight, "format-justify-right");
    addSeparator();
    button(kNumbering, "format-list-ordered");
    button(kBullets, "format-list-unordered");
    button(kOutdent, "format-indent-less");
    button(kIndent, "format-indent-more");
    addSeparator();
    dropDown(kStyleDrop, kStyleFirst, int(kParagraphFormats.size()));
    button(kHyperlink, "insert-link");
    button(kInsertTable, "insert-table");
    // Sets the boxes' enabled state and contents for whatever editor is active at construction.
    Sync();
}

void FormatToolBar::Sync() {
    // m_editor may be empty or may return null; either way html is false, and the boxes are
    // disabled and cleared below.
    CNoteEditView* editor = m_editor ? m_editor() : nullptr;
    const bool html =
        editor && editor->EditingPossible() && editor->EditMode() == CNoteEditView::Mode::Html;
    m_name->setEnabled(html);
    m_size->setEnabled(html);
    // Only what the page reports; the user's typing in the name box is left alone.
    if (m_name->hasFocus() || m_size->hasFocus()) return;
    // state stays null when the boxes are disabled, which leads to both indexes being -1.
    const CNoteEditView::PageState* state = html ? &editor->State() : nullptr;
    int nameIndex = -1;
    // A mixed selection or an empty name gives -1, a blank box. findText with MatchFixedString
    // ignores case, and a font the box does not list also gives -1.
    if (state && !state->mixedName && !state->fontName.isEmpty())
        nameIndex = m_name->findText(state->fontName, Qt::MatchFixedString);
    // The index is set only when it differs. For -1 the edit text is cleared too, so no earlier
    // name stays in view.
    if (m_name->currentIndex() != nameIndex) m_name->setCurrentIndex(nameIndex);
    if (nameIndex < 0) m_name->setEditText(QString());
    // fontSize counts from 1 and box indexes from 0, so a page size of 3 selects index 2. A size
    // of 0, a mixed size or no page gives -1, and a size past the last item is blanked as well.
    int sizeIndex = state && !state->mixedSize && state->fontSize > 0 ? state->fontSize - 1 : -1;
    if (sizeIndex >= m_size->count()) sizeIndex = -1;
    if (m_size->currentIndex() != sizeIndex) m_size->setCurrentIndex(sizeIndex);
}

}  // namespace tessely
