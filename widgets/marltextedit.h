#pragma once

#include <QTextEdit>

#include <memory>

class CMarlTextEditPrivate;

// A multi-line text edit with a grey guide text over the empty document, an
// optional height that follows the document, and a transparent base so that
// the style's background shows through. Its context menu is the widget
// set's menu.
class CMarlTextEdit : public QTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
    Q_PROPERTY(bool backgroundVisible READ backgroundVisible WRITE setBackgroundVisible)
    Q_PROPERTY(bool autoResize READ autoResize WRITE setAutoResize)
    Q_PROPERTY(QString guideText READ guideText WRITE setGuideText)
public:
    explicit CMarlTextEdit(QWidget *parent = nullptr);
    ~CMarlTextEdit() override;

    // "marl.commonuilibrary.textedit".
    QString qstyleRole() const;

    // On: the base of every colour group becomes transparent, so that the
    // style's background shows; off: the application's palette.
    bool backgroundVisible() const;
    void setBackgroundVisible(bool on);
    // The fixed height follows the document's height; turning it off keeps
    // the last height.
    bool autoResize() const;
    void setAutoResize(bool on);
    QString guideText() const;
    void setGuideText(const QString &text);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void onAutoResize(const QSizeF &size);

private:
    Q_DISABLE_COPY(CMarlTextEdit)
    std::unique_ptr<CMarlTextEditPrivate> d;
};
