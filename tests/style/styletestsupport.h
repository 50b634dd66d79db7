#pragma once

// Helpers shared by the style tests.

#include <QCoreApplication>
#include <QImage>
#include <QSettings>
#include <QString>

namespace styletest {

// Resource root of the compiled-in bundle.
inline QString bundleRoot()
{
    return QStringLiteral(":/InstallerStyle/Resources/");
}

// Points every QSettings of the process at a folder of the test, so that the
// style's "Current Language" is read from there and the real home folder is
// never touched.
inline void isolateSettings(const QString &folder)
{
    QCoreApplication::setOrganizationName(QStringLiteral("CorvaneStyleTest"));
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, folder + QStringLiteral("/user"));
        QSettings::setPath(format, QSettings::SystemScope, folder + QStringLiteral("/system"));
    }
}

// Writes or removes the language the style reads at construction.
inline void setLanguage(const QString &language)
{
    QSettings settings;
    if (language.isNull())
        settings.remove(QStringLiteral("Current Language"));
    else
        settings.setValue(QStringLiteral("Current Language"), language);
    settings.sync();
}

// A transparent image to paint on.
inline QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace styletest
