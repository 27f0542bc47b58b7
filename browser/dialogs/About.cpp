/*
 * Shows the About box: the constructor places an icon and four labels at template coordinates, and
 * OnInitDialog later fills their texts and link targets. The product and support labels are
 * rich-text links that open in the desktop's handler. The window's placement is restored during
 * OnInitDialog and saved again in done.
 */
#include "browser/dialogs/About.h"

#include <QGroupBox>

#include <algorithm>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>

#include "browser/ui/WindowPlacement.h"
#include "browser/version/ProgramInfo.h"
#include "dynamicwnd/DialogTemplate.h"

namespace {

// Both parts are HTML-escaped, so an ampersand or angle bracket in the target or the text cannot
// break the anchor. For example, "a&b" becomes "a&amp;b".
QString LinkMarkup(const QString& target, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

// Rich text plus TextBrowserInteraction makes the anchor clickable and reachable by keyboard.
// setOpenExternalLinks passes the href to the desktop instead of leaving it to the dialog.
QLabel* LinkLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(true);
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : CHelpButtonDlg(kTemplateId, parent),
      m_strProduct(ProductText()),
      m_strCopyright(QString::fromLatin1(kCopyrightLine)),
      m_strSupport(QString::fromLatin1(kSupportAddress))
{
    setWindowTitle(QStringLiteral("About Ordavis"));
    SizeFromTemplate(this, 269, 65);
    auto* group = new QGroupBox(this);
    PlaceFromTemplate(group, -1, 7, 4, 255, 52);
    m_pIcon = new QLabel(this);
    PlaceFromTemplate(m_pIcon, kIconId, 17, 16, 20, 20);
    // The pixmap is requested after placement, so it is rendered at the label's converted size
    // rather than a default one.
    m_pIcon->setPixmap(QIcon(QStringLiteral(":/toolbar/app.svg")).pixmap(m_pIcon->size()));
    m_pProduct = LinkLabel(this);
    PlaceFromTemplate(m_pProduct, kProductId, 53, 16, 197, 8);
    m_pCopyright = new QLabel(this);
    PlaceFromTemplate(m_pCopyright, kCopyrightId, 53, 27, 197, 8);
    m_pSupportLabel = new QLabel(QStringLiteral("Support contact:"), this);
    PlaceFromTemplate(m_pSupportLabel, kSupportLabelId, 53, 38, 54, 8);
    // Fonts here run wider than the template's: the label's colon would be cut.
    m_pSupportLabel->resize(std::max(m_pSupportLabel->width(), m_pSupportLabel->sizeHint().width()),
                            m_pSupportLabel->height());
    m_pSupport = LinkLabel(this);
    PlaceFromTemplate(m_pSupport, kSupportId, 111, 38, 78, 8);
    // This runs after the resize above, so it sees the label's final width.
    KeepFieldsClearOfLabels({m_pSupportLabel}, {m_pSupport});
}

QString CAboutDlg::ProductText()
{
    // For example, a title "T" and a version "1.0" give "T -- Version 1.0".
    return QStringLiteral("%1 -- Version %2").arg(QLatin1String(kProductTitle), QLatin1String(kProductVersion));
}

QString CAboutDlg::SupportLinkTarget()
{
    return QStringLiteral("mailto:") + QLatin1String(kSupportAddress) + QStringLiteral("?subject=") +
           QLatin1String(kProductTitle) + QStringLiteral(" -- Version ") + QLatin1String(kProductVersion);
}

// Only the five labels are mapped; the group box and any other id give null.
QLabel* CAboutDlg::Control(int id) const
{
    switch (id) {
    case kIconId: return m_pIcon;
    case kProductId: return m_pProduct;
    case kCopyrightId: return m_pCopyright;
    case kSupportLabelId: return m_pSupportLabel;
    case kSupportId: return m_pSupport;
    default: return nullptr;
    }
}

bool CAboutDlg::OnInitDialog()
{
    SetCaptionText(QString::fromLatin1(kCaption));
    // The targets are stored before the labels are set, so ProductLink and SupportLink return
    // exactly what the labels link to.
    m_strProductTarget = QString::fromLatin1(kProductWebPage);
    m_strSupportTarget = SupportLinkTarget();
    m_pProduct->setText(LinkMarkup(m_strProductTarget, m_strProduct));
    m_pCopyright->setText(m_strCopyright);
    m_pSupport->setText(LinkMarkup(m_strSupportTarget, m_strSupport));
    CWindowPlacement().Restore(QString::fromLatin1(kPlacementName), this, 1);
    return true;
}

void CAboutDlg::keyPressEvent(QKeyEvent* event)
{
    // No OK button of its own: Enter closes the box as Escape does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    CHelpButtonDlg::keyPressEvent(event);
}

// Every close path (accept, reject, Escape) ends here. The placement is written only once the
// dialog reports itself initialized.
void CAboutDlg::done(int result)
{
    if (IsInitialized())
        CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    CHelpButtonDlg::done(result);
}
