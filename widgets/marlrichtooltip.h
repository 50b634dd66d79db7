#pragma once

#include "widgets/marlarrowtooltip.h"

#include <memory>

class CMarlRichToolTipPrivate;

// An arrow tooltip with a fixed panel: an optional header, an information
// text, a help link that emits linkActivated, an optional check box, and a
// close button on the panel's corner.
class CMarlRichToolTip : public CMarlArrowToolTip
{
    Q_OBJECT
public:
    explicit CMarlRichToolTip(QWidget *parent = nullptr, bool withCheckBox = false);
    ~CMarlRichToolTip() override;

    // The header shows exactly when its text is not empty.
    void setHeaderText(const QString &text);
    void setInfoText(const QString &text);
    // The link shows exactly when its text is not empty.
    void setLinkText(const QString &text);
    // What linkActivated carries.
    void setLink(const QString &link);
    QString link() const;
    void setCheckBoxText(const QString &text);
    bool isChecked() const;

signals:
    void linkActivated(const QString &strLink);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onLinkClicked();

private:
    Q_DISABLE_COPY(CMarlRichToolTip)
    friend class CMarlRichToolTipPrivate;
    std::unique_ptr<CMarlRichToolTipPrivate> d;
};
