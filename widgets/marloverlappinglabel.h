#pragma once

#include <QWidget>

#include <memory>

class CMarlOverlappingLabelPrivate;

// Word-wrapped text with an adjustable extra spacing between its lines; a
// negative spacing pulls the lines together, but never closer than the
// font's ascent plus descent, so that the lines do not run into each other.
// The label measures its own size, with "XXXX" standing in for an empty
// text, and reports its height for a width.
class CMarlOverlappingLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText USER true)
    Q_PROPERTY(int lineSpacing READ lineSpacing WRITE setLineSpacing)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
public:
    explicit CMarlOverlappingLabel(QWidget *parent = nullptr);
    ~CMarlOverlappingLabel() override;

    QString qstyleRole() const;

    QString text() const;
    // Extra pixels between two lines, as set.
    int lineSpacing() const;
    // Alignment and text flags; word wrap is added wherever they are used.
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

public slots:
    void setText(const QString &text);
    // Taken only when below the font height minus 1; a larger spacing is
    // ignored and the previous one stays.
    void setLineSpacing(int iSpacing);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlOverlappingLabel)
    friend class CMarlOverlappingLabelPrivate;
    std::unique_ptr<CMarlOverlappingLabelPrivate> d;
};
