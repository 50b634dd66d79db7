// The widget graphics plug-in as a host application sees it: loaded with the
// toolkit's plug-in loader, its pictures are there exactly while it is
// loaded, its plug-in object follows the instance rules, and the installer
// has nothing to do with it.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QPointer>
#include <QTest>

namespace {

const QString kRoot = QStringLiteral(":/Resources/");

// Every picture of the plug-in with its size.
struct PictureSize
{
    const char *name;
    int width;
    int height;
};

const PictureSize kPictures[] = {
    {"BusyBar-Frame1.png", 437, 14}, {"BusyBar-Frame2.png", 437, 14}, {"BusyBar-Frame3.png", 437, 14},
    {"BusyBar-Frame4.png", 437, 14},
    {"ButtonIcon_Close.png", 38, 36}, {"ButtonIcon_Help.png", 38, 36}, {"ButtonIcon_Next.png", 38, 36},
    {"ButtonIcon_Open.png", 38, 36}, {"ButtonIcon_Previous.png", 38, 36}, {"ButtonIcon_OK.png", 15, 16},
    {"ButtonIcon_Cancel.png", 16, 16},
    {"ContactIcon_EmailBusiness.png", 18, 18}, {"ContactIcon_EmailGeneral.png", 18, 18},
    {"ContactIcon_EmailHome.png", 18, 18}, {"ContactIcon_MobileBusiness.png", 18, 18},
    {"ContactIcon_MobileGeneral.png", 18, 18}, {"ContactIcon_MobileHome.png", 18, 18},
    {"ContactIcon_PhoneBusiness.png", 18, 18}, {"ContactIcon_PhoneGeneral.png", 18, 18},
    {"ContactIcon_PhoneHome.png", 18, 18}, {"Icon_BusinessCard.png", 18, 18},
    {"CurtainLEFT.png", 7, 7}, {"CurtainMIDDLE.png", 7, 7}, {"CurtainRIGHT.png", 7, 7},
    {"CurtainTopGradientLEFT.png", 7, 150}, {"CurtainTopGradientMIDDLE.png", 7, 150},
    {"CurtainTopGradientRIGHT.png", 7, 150}, {"CurtainBottomLEFT.png", 21, 23}, {"CurtainBottomRIGHT.png", 21, 23},
    {"CurtainBottomMIDDLE.png", 7, 23}, {"CurtainBottomBAR.png", 626, 26},
    {"shadow.png", 96, 87}, {"Horizontal_shadow.png", 468, 12}, {"HorizontalShadow408x14.png", 408, 14},
    {"VerticalShadow10x183.png", 10, 183}, {"VerticalShadow14x86.png", 14, 86}, {"IconShadow80x7.png", 80, 7},
    {"Icon_Error48x48.png", 48, 48}, {"Icon_Info48x48.png", 48, 48}, {"Icon_OK48x48.png", 48, 48},
    {"Icon_Warning48x48.png", 48, 48}, {"Icon_Error16x16.png", 16, 16}, {"Icon_Note16x16.png", 16, 16},
    {"Icon_OK16x16.png", 16, 16}, {"info.png", 21, 21},
    {"but_pcdown_16.png", 16, 16}, {"but_pcup_16.png", 16, 16}, {"but_phonedown_16.png", 16, 16},
    {"but_phoneup_16.png", 16, 16}, {"ind_incomputer_16.png", 16, 16}, {"ind_inphone_16.png", 16, 16},
    {"but_pcdown_16_dim.png", 16, 16}, {"but_pcup_16_dim.png", 16, 16}, {"but_phonedown_16_dim.png", 16, 16},
    {"but_phoneup_16_dim.png", 16, 16}, {"ind_incomputer_16_dim.png", 16, 16}, {"ind_inphone_16_dim.png", 16, 16},
    {"but_zoomin_32.png", 32, 32}, {"but_zoomout_32.png", 32, 32}, {"but_zoomin_32_dim.png", 32, 32},
    {"but_zoomout_32_dim.png", 32, 32},
    {"device_default_32.png", 32, 32}, {"device_default_48.png", 48, 48}, {"device_normal.png", 67, 164},
    {"USB.png", 16, 21}, {"Thumbnail_empty.png", 50, 50},
    {"highLightLeft.png", 8, 30}, {"highLightMiddle.png", 8, 30}, {"highLightRight.png", 8, 30},
    {"arrow_green.png", 10, 6}, {"arrow_grey.png", 10, 6},
    {"qz10265.png", 16, 16}, {"qz11772.png", 16, 16}, {"qz11789.png", 16, 16}, {"qz10266.png", 16, 13},
};

// A loader that may really unload the library: the toolkit's loader keeps
// plug-ins loaded for good unless told otherwise.
void allowUnload(QPluginLoader &loader)
{
    loader.setLoadHints(QLibrary::LoadHints());
}

int picturesPresent()
{
    int present = 0;
    for (const PictureSize &picture : kPictures) {
        if (QFile::exists(kRoot + QLatin1String(picture.name)))
            ++present;
    }
    return present;
}

} // namespace

class tst_Widgetart : public QObject
{
    Q_OBJECT

private slots:
    void picturesExactlyWhileLoaded();
    void pluginObject();
    void instanceThroughTheLibrary();
    void installerDoesNotLinkIt();
};

void tst_Widgetart::picturesExactlyWhileLoaded()
{
    QCOMPARE(int(std::size(kPictures)), 75);
    QCOMPARE(picturesPresent(), 0);
    QVERIFY(!QDir(kRoot).exists());

    QPluginLoader loader(QStringLiteral(WIDGETART_PLUGIN));
    allowUnload(loader);
    QVERIFY2(loader.load(), qPrintable(loader.errorString()));
    // Loading alone registers them; nobody asked for the plug-in object.
    for (const PictureSize &picture : kPictures) {
        const QString path = kRoot + QLatin1String(picture.name);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(picture.width, picture.height));
    }
    // Nothing else, and no folders.
    const QDir root(kRoot);
    QCOMPARE(root.entryList(QDir::Files).size(), 75);
    QVERIFY(root.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    QVERIFY(loader.unload());
    QCOMPARE(picturesPresent(), 0);
    QVERIFY(QImage(kRoot + QStringLiteral("USB.png")).isNull());
}

// The plug-in object is a plain object: no interface to cast to, the same
// instance on every request, a new one once its owner deleted it.
void tst_Widgetart::pluginObject()
{
    QPluginLoader loader(QStringLiteral(WIDGETART_PLUGIN));
    allowUnload(loader);
    QCOMPARE(loader.metaData().value(QStringLiteral("className")).toString(), QStringLiteral("CWidgetartGraphics"));

    QPointer<QObject> first = loader.instance();
    QVERIFY2(first, qPrintable(loader.errorString()));
    QCOMPARE(loader.instance(), first.data());
    QCOMPARE(first->metaObject()->className(), "CWidgetartGraphics");
    QCOMPARE(first->metaObject()->superClass(), &QObject::staticMetaObject);
    QCOMPARE(first->metaObject()->methodCount(), QObject::staticMetaObject.methodCount());
    QCOMPARE(first->metaObject()->propertyCount(), QObject::staticMetaObject.propertyCount());
    const QString iid = loader.metaData().value(QStringLiteral("IID")).toString();
    QVERIFY(!iid.isEmpty());
    QVERIFY(!first->qt_metacast(iid.toLatin1().constData()));
    QVERIFY(first->inherits("QObject"));

    first->setProperty("mark", true);
    delete first.data();
    QVERIFY(!first);
    QPointer<QObject> second = loader.instance();
    QVERIFY(second);
    QVERIFY(!second->property("mark").isValid());
    QCOMPARE(loader.instance(), second.data());

    // Unloading deletes the loader's instance with the library.
    QVERIFY(loader.unload());
    QVERIFY(!second);
}

// The library's entry as any loader calls it.
void tst_Widgetart::instanceThroughTheLibrary()
{
    QLibrary library(QStringLiteral(WIDGETART_PLUGIN));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    QVERIFY(QFile::exists(kRoot + QStringLiteral("USB.png")));
    // The toolkit's two plug-in entry points are all the library exports.
    QVERIFY(library.resolve("qt_plugin_query_metadata_v2"));
    QVERIFY(!library.resolve("_Z24qInitResources_widgetartv"));
    QVERIFY(!library.resolve("_ZN18CWidgetartGraphicsC1Ev"));
    using InstanceFunction = QObject *(*)();
    const auto instance = reinterpret_cast<InstanceFunction>(library.resolve("qt_plugin_instance"));
    QVERIFY(instance);
    QPointer<QObject> first = instance();
    QVERIFY(first);
    QCOMPARE(instance(), first.data());
    delete first.data();
    QPointer<QObject> second = instance();
    QVERIFY(second);
    // The library never deletes what it handed out.
    delete second.data();
    QVERIFY(library.unload());
    QVERIFY(!QFile::exists(kRoot + QStringLiteral("USB.png")));
}

// The installer neither links the plug-in nor carries its class.
void tst_Widgetart::installerDoesNotLinkIt()
{
    QFile program(QStringLiteral(INSTALLER_PROGRAM));
    QVERIFY2(program.open(QIODevice::ReadOnly), qPrintable(program.fileName()));
    const QByteArray bytes = program.readAll();
    QVERIFY(bytes.startsWith("\x7f" "ELF"));
    QVERIFY(!bytes.contains("libwidgetart"));
    QVERIFY(!bytes.contains("CWidgetartGraphics"));
    QVERIFY(!bytes.contains("qInitResources_widgetart"));
}

QTEST_GUILESS_MAIN(tst_Widgetart)
#include "tst_widgetart.moc"
