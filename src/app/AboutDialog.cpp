/*
 * Builds the About box and the LinkLabel used for its two links. A LinkLabel shows its state
 * through the palette colour its text is drawn in: blue at rest, red from a left press, and after
 * a left release purple once the opener has reported success, else blue again. Every label opens
 * through the one shared Opener, so assigning that function changes what all labels do on click.
 * The dialog takes both link texts from UiText and derives each target from its own text.
 */
#include "app/AboutDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "views/CommandIds.h"
#include "views/TreeImages.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextSite = 33113;
constexpr int kTextMail = 33072;
const QColor kLinkBlue(0, 0, 255);
const QColor kLinkPressed(255, 0, 0);
const QColor kLinkVisited(128, 0, 128);

// A link text as a target: a bare address is taken for a web address.
QUrl TargetOf(const QString& text) {
    // Trimming keeps blanks around the shown text out of the address; an empty text gives an
    // invalid QUrl, which mouseReleaseEvent never opens.
    QUrl url = QUrl::fromUserInput(text.trimmed());
    return url;
}
}  // namespace

LinkLabel::LinkLabel(const QString& text, const QUrl& target, QWidget* parent)
    : QLabel(text, parent), m_target(target) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Painted in the constructor so the label has its unvisited colour before it is first shown.
    Paint(kLinkBlue);
}

std::function<bool(const QUrl&)>& LinkLabel::Opener() {
    // A function-local static, made on first call and shared by every label; an empty function
    // assigned here counts as no opener, and a click then opens nothing.
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}

void LinkLabel::Paint(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    // Only the left button turns the text red; the base class still gets every press.
    if (event->button() == Qt::LeftButton) Paint(kLinkPressed);
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // Released outside: no click.
    if (rect().contains(event->position().toPoint()) && m_target.isValid() && Opener() &&
        Opener()(m_target)) {
        // Marked visited only when the opener reports success, so a failed open leaves the colour
        // as it was.
        m_visited = true;
    }
    // Reached after every left release, also one outside the label, so the red of the press never
    // stays.
    Paint(m_visited ? kLinkVisited : kLinkBlue);
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    // The command text carries an '&' mnemonic marker, which a window title would show as it is.
    setWindowTitle(UiText(cmd::kAbout).remove(QLatin1Char('&')));
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(48, 48));
    // The version is HTML-escaped because the bold tag makes the label rich text.
    auto* name = new QLabel(
        QStringLiteral("<b>Tessely</b> %1").arg(QApplication::applicationVersion().toHtmlEscaped()),
        this);
    const QString site = UiText(kTextSite);
    const QString mail = UiText(kTextMail);
    m_site = new LinkLabel(site, TargetOf(site), this);
    m_mail = new LinkLabel(mail, TargetOf(mail), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(m_site, 0, Qt::AlignHCenter);
    layout->addWidget(m_mail, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
}

}  // namespace tessely
