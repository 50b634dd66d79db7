#pragma once

#include <QIcon>
#include <QLineEdit>

#include <memory>

class CMarlLineEditV2Private;
class QToolButton;

// A line edit that draws its own panel, a grey guide text over the empty
// field, an optional search icon at its leading edge (filter look) and a
// clear button at its trailing edge. A click on the button empties an
// editable field. The cursor is an I-beam only over the text area.
class CMarlLineEditV2 : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
    Q_PROPERTY(bool iconAutoHide READ iconAutoHide WRITE setIconAutoHide)
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(QString guideText READ guideText WRITE setGuideText)
    Q_PROPERTY(bool filterLook READ filterLook WRITE setFilterLook)
public:
    explicit CMarlLineEditV2(QWidget *parent = nullptr);
    ~CMarlLineEditV2() override;

    // "marl.commonuilibrary.lineeditor".
    QString qstyleRole() const;

    QToolButton *iconButton() const;

    // With auto-hide on, a clear button with an icon shows only while there
    // is text; turning it off leaves the button as it is.
    bool iconAutoHide() const;
    void setIconAutoHide(bool on);
    QIcon icon() const;
    void setIcon(const QIcon &icon);
    QSize iconSize() const;
    void setIconSize(const QSize &size);
    QString guideText() const;
    void setGuideText(const QString &text);
    bool filterLook() const;
    void setFilterLook(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Only while an input method composes text: the text followed by the
    // text being composed.
    void inputTextChanged(const QString &strInputText);

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void onButtonAutoHide(const QString &text);

private:
    Q_DISABLE_COPY(CMarlLineEditV2)
    friend class CMarlLineEditV2Private;
    std::unique_ptr<CMarlLineEditV2Private> d;
};
