#pragma once
// The About box: product and version (a link to the product's page), the
// copyright line and the support contact (a mail link whose subject names
// the product and version). It remembers where it was last put.

#include <QString>

#include "dynamicwnd/HelpButtonWnd.h"

class QLabel;

class CAboutDlg final : public CHelpButtonDlg {
public:
    static constexpr int kTemplateId = 100;
    static constexpr const char* kPlacementName = "About";
    static constexpr const char* kCaption = "About Ordavis64";
    static constexpr int kIconId = 1040;
    static constexpr int kProductId = 1004;
    static constexpr int kCopyrightId = 1002;
    static constexpr int kSupportLabelId = 1041;
    static constexpr int kSupportId = 1003;

    explicit CAboutDlg(QWidget* parent);

    // "Kelvane -- Version 1.9.0.6208".
    [[nodiscard]] static QString ProductText();
    // "mailto:<support>?subject=Kelvane -- Version 1.9.0.6208".
    [[nodiscard]] static QString SupportLinkTarget();

    [[nodiscard]] QString ProductLink() const { return m_strProductTarget; }
    [[nodiscard]] QString SupportLink() const { return m_strSupportTarget; }
    // The label with a template id (1004, 1002, 1041, 1003), or null.
    [[nodiscard]] QLabel* Control(int id) const;

    void done(int result) override;

protected:
    bool OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_strProduct;
    QString m_strCopyright;
    QString m_strSupport;
    QString m_strProductTarget;
    QString m_strSupportTarget;
    QLabel* m_pIcon = nullptr;
    QLabel* m_pProduct = nullptr;
    QLabel* m_pCopyright = nullptr;
    QLabel* m_pSupportLabel = nullptr;
    QLabel* m_pSupport = nullptr;
};
