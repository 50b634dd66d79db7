// The demo's catalogues against the sources: every sentence the program
// marks for translation has a translation in each catalogue, and every
// translation keeps the placeholders of its source. lupdate reads the
// sources into a copy of each catalogue; what it adds there is a sentence
// the catalogue lacks, which a run in that language would show in English.
// A translation that loses a placeholder loses what it stands for (a file,
// a code), and one that brings its own shows a bare "%2".

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct Message
{
    QString context;
    QString source;
    QString comment;
    QString translatorComment;
    QString translation;
    bool unfinished = false;
};

QList<Message> readCatalogue(const QString &path, QString *error)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            message = Message();
            message.context = context;
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (name == QLatin1String("translatorcomment")) {
            message.translatorComment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            message.translation = xml.readElementText();
            messages.append(message);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// The placeholders of a text, %1 to %99, each counted once.
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%[1-9][0-9]?"));
    QSet<QString> found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

QString described(const Message &message)
{
    return message.context + QStringLiteral(" | ") + message.source.left(100);
}

} // namespace

class tst_Catalogues : public QObject
{
    Q_OBJECT

private slots:
    void everySentenceIsTranslated_data();
    void everySentenceIsTranslated();
};

void tst_Catalogues::everySentenceIsTranslated_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("English") << QStringLiteral("installer_2_5_eng.ts");
    QTest::newRow("German") << QStringLiteral("installer_2_5_ger.ts");
    QTest::newRow("Arabic") << QStringLiteral("installer_2_5_ara.ts");
}

void tst_Catalogues::everySentenceIsTranslated()
{
    QFETCH(QString, catalogue);
    const QDir source(QStringLiteral(INSTALLER_SOURCE_DIR));
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString copy = work.filePath(catalogue);
    QVERIFY(QFile::copy(source.filePath(QStringLiteral("demo/translations/") + catalogue), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    QString error;
    const QList<Message> before = readCatalogue(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!before.isEmpty());

    // What the program's own code marks for translation: the installer,
    // the stand-ins' words given in the run's language, and the widget set.
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(INSTALLER_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                   QStringLiteral("none"), source.filePath(QStringLiteral("installer")),
                   source.filePath(QStringLiteral("platform")), source.filePath(QStringLiteral("widgets")),
                   QStringLiteral("-ts"), copy});
    QVERIFY(lupdate.waitForFinished(120000));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAll().constData());

    const QList<Message> after = readCatalogue(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList missing;
    QStringList placeholdersLost;
    for (const Message &message : after) {
        // The message box's object name, which no window shows.
        if (message.context == QLatin1String("Form") && message.source == QLatin1String("Form"))
            continue;
        if (message.unfinished || message.translation.isEmpty()) {
            missing << described(message);
            continue;
        }
        // A translation never brings a placeholder of its own, and leaves
        // one out only where its translator's comment says why (a step
        // name with no room for the product's name).
        const QSet<QString> given = placeholders(message.source);
        const QSet<QString> taken = placeholders(message.translation);
        if (!given.contains(taken) || (taken != given && message.translatorComment.isEmpty()))
            placeholdersLost << described(message);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the catalogue:\n") + missing.join(QLatin1Char('\n'))));
    QVERIFY2(placeholdersLost.isEmpty(),
             qPrintable(QStringLiteral("placeholders differ:\n") + placeholdersLost.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_Catalogues)
#include "tst_catalogues.moc"
