#include "browser/dialogs/GoToDlg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include "browser/ui/WindowPlacement.h"
#include "dynamicwnd/cdxCSizeIconCtrl.h"
#include "dynamicwnd/DialogTemplate.h"
#include "dynamicwnd/DlgCtrlId.h"

namespace {

constexpr int kCx = 205;
constexpr int kCy = 77;
constexpr int kButtonY = 55;

// Wider, the group and its list stretch and the buttons keep centred.
const CDynamicMapEntry kGoToMap[] = {
    {2, CGoToDlg::kGroupId, dynStretch, dynNone, 0, 0},
    {2, CGoToDlg::kComboId, dynStretch, dynNone, 0, 0},
    {2, IDOK, dynCentre, dynMove, 0, 0},
    {2, IDHELP, dynCentre, dynMove, 0, 0},
    {2, IDCANCEL, dynCentre, dynMove, 0, 0},
    {0, 0, 0, 0, 0, 0},
};

}  // namespace

CGoToDlg::CGoToDlg(QWidget* parent) : cdxCDynamicHelpDialog(kTemplateId, parent, fdAll, flSizeIcon)
{
    setWindowTitle(QStringLiteral("Go To..."));
    SizeFromTemplate(this, kCx, kCy);

    m_pGroup = new QGroupBox(QStringLiteral("Standard Labeled File:"), this);
    PlaceFromTemplate(m_pGroup, kGroupId, 7, 7, 191, 40);
    m_pCombo = new QComboBox(this);
    m_pCombo->setEditable(false);
    // A drop-down list of bounded height with a vertical scroll bar, however
    // many data sets the tape holds; the menu-like popup some styles use
    // instead would cover the whole screen with scroll arrows only.
    m_pCombo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_pCombo->setMaxVisibleItems(kVisibleItems);
    m_pCombo->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    PlaceFromTemplate(m_pCombo, kComboId, 15, 22, 175, 14);

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setDefault(true);
    PlaceFromTemplate(m_pOk, IDOK, 23, kButtonY, 50, 14);
    m_pHelp = new QPushButton(QStringLiteral("Help"), this);
    PlaceFromTemplate(m_pHelp, IDHELP, 78, kButtonY, 50, 14);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    PlaceFromTemplate(m_pCancel, IDCANCEL, 133, kButtonY, 50, 14);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton* CGoToDlg::Button(int id) const
{
    switch (id) {
    case IDOK: return m_pOk;
    case IDHELP: return m_pHelp;
    case IDCANCEL: return m_pCancel;
    default: return nullptr;
    }
}

const CDynamicMapEntry* CGoToDlg::GetDynamicMap() const
{
    return kGoToMap;
}

bool CGoToDlg::OnInitDialog()
{
    cdxCDynamicHelpDialog::OnInitDialog();
    // The template's frame is fixed: the dialog keeps its size wherever it
    // was last put, and a grip would offer what the frame refuses.
    SetMaxSize(m_szMin);
    if (SizeIcon() != nullptr)
        SizeIcon()->hide();
    m_pCombo->addItems(m_arrEntries);
    m_pCombo->setCurrentIndex(m_nSelected);
    CWindowPlacement().Restore(QString::fromLatin1(kPlacementName), this, 0);
    return true;
}

void CGoToDlg::accept()
{
    m_nSelected = m_pCombo->currentIndex();
    cdxCDynamicHelpDialog::accept();
}

void CGoToDlg::done(int result)
{
    if (IsUp())
        CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    cdxCDynamicHelpDialog::done(result);
}
