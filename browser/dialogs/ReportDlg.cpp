#include "browser/dialogs/ReportDlg.h"

#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>

#include <algorithm>

#include "browser/ui/WindowPlacement.h"
#include "dynamicwnd/DialogTemplate.h"
#include "dynamicwnd/DlgCtrlId.h"
#include "utility/widgets/ReportTextView.h"

namespace {

constexpr int kButtonY = 125;
constexpr int kButtonCx = 50;
constexpr int kButtonCy = 14;
constexpr int kMargin = 7;

// The text grows with the dialog; the buttons keep centred and follow the bottom.
const CDynamicMapEntry kReportMap[] = {
    {2, CReportDlg::kEditId, dynStretch, dynStretch, 0, 0},
    {2, IDOK, dynCentre, dynMove, 0, 0},
    {2, IDHELP, dynCentre, dynMove, 0, 0},
    {2, IDCANCEL, dynCentre, dynMove, 0, 0},
    {0, 0, 0, 0, 0, 0},
};

}  // namespace

CReportDlg::CReportDlg(const CReportTemplate& t, const char* placementName, QWidget* parent)
    : cdxCDynamicHelpDialog(t.id, parent, fdAll, flSizeIcon), m_pszPlacement(placementName)
{
    setWindowTitle(QString::fromLatin1(t.caption));
    SizeFromTemplate(this, t.cx, t.cy);

    m_pEdit = new CReportTextView(this);
    m_pEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The report is shown on white whatever the window colour.
    QPalette palette = m_pEdit->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    m_pEdit->setPalette(palette);
    PlaceFromTemplate(m_pEdit, kEditId, kMargin, kMargin, t.editCx, t.editCy);

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setDefault(true);
    PlaceFromTemplate(m_pOk, IDOK, t.okX, kButtonY, kButtonCx, kButtonCy);
    m_pHelp = new QPushButton(QStringLiteral("Help"), this);
    PlaceFromTemplate(m_pHelp, IDHELP, t.helpX, kButtonY, kButtonCx, kButtonCy);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    PlaceFromTemplate(m_pCancel, IDCANCEL, t.cancelX, kButtonY, kButtonCx, kButtonCy);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton* CReportDlg::Button(int id) const
{
    switch (id) {
    case IDOK: return m_pOk;
    case IDHELP: return m_pHelp;
    case IDCANCEL: return m_pCancel;
    default: return nullptr;
    }
}

const CDynamicMapEntry* CReportDlg::GetDynamicMap() const
{
    return kReportMap;
}

QString CReportDlg::ReportToDisplay(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    bool ascii = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        plain += c;
    }
    if (ascii)
        return QString::fromLatin1(plain.data(), static_cast<qsizetype>(plain.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(QByteArrayView(plain.data(), static_cast<qsizetype>(plain.size())));
    if (!utf8.hasError())
        return decoded;
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid())
        return ansi(QByteArrayView(plain.data(), static_cast<qsizetype>(plain.size())));
    return QString::fromLatin1(plain.data(), static_cast<qsizetype>(plain.size()));
}

bool CReportDlg::OnInitDialog()
{
    cdxCDynamicHelpDialog::OnInitDialog();
    if (!m_strTitle.isEmpty())
        setWindowTitle(m_strTitle);
    setWindowIcon(QIcon(QStringLiteral(":/toolbar/app.svg")));
    QFont courier(QStringLiteral("Courier"));
    courier.setPointSize(10);
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    m_pEdit->setFont(courier);
    // The view takes the bytes as they are and decodes only the lines it
    // draws, so even a report of many megabytes opens at once.
    m_pEdit->SetText(std::move(m_strText));
    m_strText.clear();
    // With no position of its own yet, the dialog opens wide enough for a
    // report line, centred on the screen or its parent.
    if (!RestoredFromStore()) {
        WidenForReportLines();
        CenterWindow();
    }
    CWindowPlacement().Restore(QString::fromLatin1(m_pszPlacement), this, 1);
    return true;
}

void CReportDlg::WidenForReportLines()
{
    // The text grows with the dialog, so the dialog grows by what the text
    // lacks, within the screen.
    const QFontMetrics metrics(m_pEdit->font());
    const int wanted = metrics.horizontalAdvance(QLatin1Char('0')) * kFirstUseColumns + 2 * m_pEdit->frameWidth() +
                       m_pEdit->verticalScrollBar()->sizeHint().width() + 8;
    // An even number of pixels, so that the centred buttons keep their
    // rounding as the dialog is resized from here.
    int width = this->width() + (std::max(0, wanted - m_pEdit->width()) + 1) / 2 * 2;
    if (const QScreen* screen = this->screen())
        width = std::min(width, screen->availableGeometry().width());
    resize(width, height());
    // A dialog not yet shown gets its resize event only when shown.
    Layout();
}

void CReportDlg::done(int result)
{
    if (IsUp())
        CWindowPlacement().Save(QString::fromLatin1(m_pszPlacement), this);
    cdxCDynamicHelpDialog::done(result);
}
