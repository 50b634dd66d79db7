/*
 * Checks signature verification of files made of content followed by a signature block and a
 * trailer that records the block's size. Trust anchors are the plain certificate files in the
 * root's trust folder; WinVerifyTrust returns a status, 0 when trusted, and can fill in the
 * signer's certificate. initTestCase makes every identity once, into m_dir. Each test then makes a
 * fresh TempSystemRoot and trusts chosen certificates in it, because anchors belong to the root.
 * writeTemp and signedBytes write to fixed names in m_dir, so each call overwrites the last file
 * of that name.
 */
#include "platform/trust/trust.h"

#include "signingfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace platform;
using signingfixture::Identity;

class tst_Trust : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void verify_data();
    void verify();
    void unreadableFile_data();
    void unreadableFile();
    void anchorsAreThePlainFilesOfTheTrustFolder_data();
    void anchorsAreThePlainFilesOfTheTrustFolder();
    void signerNames();
    void signerKeepsInputWhenItFails();
    void signerWritesCopy();
    void largeFileIsStreamed();

private:
    // Signs a copy of content in place and returns the signed bytes, content first; chain adds a
    // certificate to the signature, and an empty result means the signer failed.
    QByteArray signedBytes(const Identity &signer, const QByteArray &content, const QString &chain = QString());
    // Returns the written path, or an empty string when writing fails, which callers check.
    QString writeTemp(const QString &name, const QByteArray &bytes);

    // Holds the certificates and every file the tests write, for the whole run.
    QTemporaryDir m_dir;
    Identity m_maker;       // "Corvane", trusted in every root of this test
    Identity m_stranger;    // self-signed, never trusted
    Identity m_authority;   // trusted authority
    Identity m_issued;      // issued by m_authority
    Identity m_looseAuthority; // an authority nobody trusts
    // Issued by m_looseAuthority, so it never chains to a trusted anchor.
    Identity m_looseIssued;
    Identity m_mailOnly;    // trusted, but made for e-mail, not code
};

// Runs once before all tests; each identity is made here and reused by every root.
void tst_Trust::initTestCase()
{
    QVERIFY(m_dir.isValid());
    signingfixture::CertificateFactory factory(m_dir.filePath(QStringLiteral("certs")));
    m_maker = factory.selfSigned(QStringLiteral("maker"), QStringLiteral("Corvane"));
    // An empty key means the factory failed, and lastError says why.
    QVERIFY2(!m_maker.key.isEmpty(), qPrintable(factory.lastError()));
    m_stranger = factory.selfSigned(QStringLiteral("stranger"), QStringLiteral("Stranger"));
    m_authority = factory.authority(QStringLiteral("authority"), QStringLiteral("Test Root"));
    m_issued = factory.issued(QStringLiteral("issued"), QStringLiteral("Issued Signer"), m_authority);
    m_looseAuthority = factory.authority(QStringLiteral("loose-authority"), QStringLiteral("Loose Root"));
    m_looseIssued = factory.issued(QStringLiteral("loose-issued"), QStringLiteral("Loose Signer"), m_looseAuthority);
    // Limiting the key usage to e-mail protection makes a trusted certificate fail with the
    // wrong-usage status.
    m_mailOnly = factory.selfSigned(QStringLiteral("mail"), QStringLiteral("Mailer"),
                                    {QStringLiteral("extendedKeyUsage=emailProtection")});
    for (const Identity *id : {&m_stranger, &m_authority, &m_issued, &m_looseAuthority, &m_looseIssued, &m_mailOnly})
        QVERIFY2(!id->certificate.isEmpty(), qPrintable(factory.lastError()));
}

QString tst_Trust::writeTemp(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    return testsupport::writeFile(path, bytes) ? path : QString();
}

QByteArray tst_Trust::signedBytes(const Identity &signer, const QByteArray &content, const QString &chain)
{
    const QString path = writeTemp(QStringLiteral("to-sign.bin"), content);
    QString errors;
    // An empty output path signs the file in place, so the file is read back below.
    if (!signingfixture::signFile(signer, path, QString(), &errors, chain)) {
        qWarning("signer failed: %s", qPrintable(errors));
        return QByteArray();
    }
    return testsupport::readFile(path);
}

void tst_Trust::verify_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint32>("status");
    QTest::addColumn<QString>("signerName");

    QTest::newRow("signed by a trusted certificate") << "maker" << qint32(0) << "Corvane";
    QTest::newRow("signed by an untrusted certificate") << "stranger" << CERT_E_UNTRUSTEDROOT << "Stranger";
    QTest::newRow("issued by a trusted authority") << "issued" << qint32(0) << "Issued Signer";
    // The authority is neither carried nor trusted, so no chain can be built.
    QTest::newRow("authority unknown") << "loose-issued" << CERT_E_CHAINING << "Loose Signer";
    // Carrying the authority's certificate lets the chain form, and the error becomes an untrusted
    // root instead.
    QTest::newRow("untrusted authority carried") << "loose-issued-chain" << CERT_E_UNTRUSTEDROOT << "Loose Signer";
    QTest::newRow("certificate not for code") << "mail" << CERT_E_WRONG_USAGE << "Mailer";
    QTest::newRow("unsigned") << "unsigned" << TRUST_E_NOSIGNATURE << "";
    QTest::newRow("empty file") << "empty" << TRUST_E_NOSIGNATURE << "";
    QTest::newRow("one content byte changed") << "tampered" << TRUST_E_BAD_DIGEST << "Corvane";
    QTest::newRow("signature of another file") << "transplanted" << TRUST_E_BAD_DIGEST << "Corvane";
    // The trailer claims a block twice the size of all the bytes before it, which is found as no
    // signature rather than as a bad digest.
    QTest::newRow("trailer names too big a block") << "forged-size" << TRUST_E_NOSIGNATURE << "";
    // A well-framed block that carries its own content is still not taken as a signature.
    QTest::newRow("block with embedded content") << "embedded" << TRUST_E_NOSIGNATURE << "";
    // The maker's signature covers a file already signed by the stranger, and the answer is the
    // maker's.
    QTest::newRow("signed again by the maker") << "resigned" << qint32(0) << "Corvane";
}

void tst_Trust::verify()
{
    QFETCH(QString, kind);
    testsupport::TempSystemRoot root;
    // The mail certificate is trusted too, so its row fails only on usage, not on the root.
    QVERIFY(signingfixture::trustCertificate(m_maker, QStringLiteral("maker.pem")));
    QVERIFY(signingfixture::trustCertificate(m_authority, QStringLiteral("authority.pem")));
    QVERIFY(signingfixture::trustCertificate(m_mailOnly, QStringLiteral("mail.pem")));

    // The explicit length of 29 keeps the NUL and the bytes after it, which a C-string constructor
    // would drop; 40 copies give 1160 bytes.
    const QByteArray content = QByteArray("MZ installer program body\0\x01\x02", 29).repeated(40);
    QByteArray bytes;
    if (kind == QLatin1String("maker") || kind == QLatin1String("tampered")) {
        bytes = signedBytes(m_maker, content);
        // Byte 10 lies in the content, which comes first, so only the digest can catch the change.
        if (kind == QLatin1String("tampered"))
            bytes[10] = char(bytes[10] ^ 0x01);
    } else if (kind == QLatin1String("stranger")) {
        bytes = signedBytes(m_stranger, content);
    } else if (kind == QLatin1String("issued")) {
        bytes = signedBytes(m_issued, content);
    } else if (kind == QLatin1String("loose-issued")) {
        bytes = signedBytes(m_looseIssued, content);
    } else if (kind == QLatin1String("loose-issued-chain")) {
        bytes = signedBytes(m_looseIssued, content, m_looseAuthority.certificate);
    } else if (kind == QLatin1String("mail")) {
        bytes = signedBytes(m_mailOnly, content);
    } else if (kind == QLatin1String("unsigned")) {
        bytes = content;
    } else if (kind == QLatin1String("transplanted")) {
        const QByteArray other = signedBytes(m_maker, QByteArray("another program"));
        // qstrlen gives 15, the length of "another program", so only the other file's signature
        // and trailer are joined to this content.
        bytes = content + other.mid(int(qstrlen("another program")));
    } else if (kind == QLatin1String("forged-size")) {
        // Claims 2320 bytes for a block, while only 1160 bytes come before the trailer.
        bytes = content + signatureTrailer(quint32(content.size() * 2));
    } else if (kind == QLatin1String("embedded")) {
        const QByteArray signature = signingfixture::embeddedSignature(m_maker, content);
        QVERIFY(!signature.isEmpty());
        // The trailer records the signature's own size, so the block is framed correctly and is
        // refused only for its embedded content.
        bytes = content + signature + signatureTrailer(quint32(signature.size()));
    } else if (kind == QLatin1String("resigned")) {
        const QByteArray once = signedBytes(m_stranger, content);
        bytes = signedBytes(m_maker, once);
    }
    // Only the empty row may have no bytes; for any other row, empty bytes would mean the signer
    // failed.
    if (kind != QLatin1String("empty"))
        QVERIFY(!bytes.isEmpty());

    const QString path = writeTemp(QStringLiteral("subject.exe"), bytes);
    QVERIFY(!path.isEmpty());
    CertificateContext signer;
    // Preset to a non-null value, so a failed verification must clear it for the check below on
    // isNull.
    signer.encoded = "stale";
    QTEST(trust()->WinVerifyTrust(path, &signer), "status");
    // The name is read even on failure: tampered files still name their signer while the status
    // reports a bad digest.
    QTEST(trust()->CertGetNameString(signer, CERT_NAME_SIMPLE_DISPLAY_TYPE), "signerName");
    QFETCH(QString, signerName);
    QCOMPARE(signer.isNull(), signerName.isEmpty());
    // Without the certificate asked for the answer is the same.
    QTEST(trust()->WinVerifyTrust(path, nullptr), "status");
}

void tst_Trust::unreadableFile_data()
{
    QTest::addColumn<QString>("what");

    QTest::newRow("missing") << "missing";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link in the drive to a signed file outside") << "link";
}

// Only a plain file is checked, and nothing in its place makes the check
// wait; in the drive a link at its name is not followed.
void tst_Trust::unreadableFile()
{
    QFETCH(QString, what);
    testsupport::TempSystemRoot root;
    QVERIFY(signingfixture::trustCertificate(m_maker, QStringLiteral("maker.pem")));
    // The subject lies in the root's drive, where a link at its name is not followed; the missing
    // row makes nothing there.
    const QString path = root.filePath(QStringLiteral("drive/Temp/subject.exe"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (what == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (what == QLatin1String("link")) {
        const QString signedFile = writeTemp(QStringLiteral("signed.exe"), signedBytes(m_maker, QByteArray("program")));
        // The target verifies as trusted by itself, so a failure through the link comes only from
        // the link.
        QCOMPARE(trust()->WinVerifyTrust(signedFile, nullptr), qint32(0));
        QVERIFY(QFile::link(signedFile, path));
    }
    CertificateContext signer;
    HRESULT status = 0;
    // A five second limit; the fifo path is passed only for the fifo row.
    QVERIFY(testsupport::finishesWithin(
        5000, [&] { status = trust()->WinVerifyTrust(path, &signer); },
        what == QLatin1String("fifo") ? path : QString()));
    // Every row, including the link to a signed file, gives the same file error and no signer.
    QCOMPARE(status, CRYPT_E_FILE_ERROR);
    QVERIFY(signer.isNull());
}

void tst_Trust::anchorsAreThePlainFilesOfTheTrustFolder_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<qint32>("status");

    QTest::newRow("a fifo beside the anchor") << "fifo" << qint32(0);
    QTest::newRow("a folder beside the anchor") << "folder" << qint32(0);
    QTest::newRow("the anchor a link to its file outside") << "link" << CERT_E_UNTRUSTEDROOT;
    QTest::newRow("the trust folder a link to a folder outside") << "folder link" << CERT_E_UNTRUSTEDROOT;
    // A file larger than a certificate file may hold (1 MiB) is not read:
    // the anchor followed by a hole, so the test needs no disk space.
    QTest::newRow("the anchor beyond its bound") << "beyond its bound" << CERT_E_UNTRUSTEDROOT;
    QTest::newRow("the anchor beyond what an int holds") << "beyond what an int holds" << CERT_E_UNTRUSTEDROOT;
    // A folder of more entries than it may hold (512) is not read at all;
    // one of as many is.
    QTest::newRow("as many entries as the folder may hold") << "512 entries" << qint32(0);
    QTest::newRow("more entries than the folder may hold") << "513 entries" << CERT_E_UNTRUSTEDROOT;
}

// The trust anchors are the plain files in the root's trust folder: a
// fifo there never makes the check wait, and nothing is taken through a
// link.
void tst_Trust::anchorsAreThePlainFilesOfTheTrustFolder()
{
    QFETCH(QString, what);
    testsupport::TempSystemRoot root;
    QVERIFY(signingfixture::trustCertificate(m_maker, QStringLiteral("maker.pem")));
    const QString trustFolder = root.filePath(QStringLiteral("trust"));
    // The file that trustCertificate wrote for the maker.
    const QString anchor = trustFolder + QStringLiteral("/maker.pem");
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    if (what == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(trustFolder + QStringLiteral("/other.pem")).constData(), 0644), 0);
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(trustFolder + QStringLiteral("/other.pem")));
    } else if (what == QLatin1String("link")) {
        QVERIFY(QFile::rename(anchor, outside.filePath(QStringLiteral("maker.pem"))));
        // The anchor's bytes are unchanged, so an untrusted root shows that the link alone was not
        // followed.
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("maker.pem")), anchor));
    } else if (what == QLatin1String("folder link")) {
        QVERIFY(QDir().rename(trustFolder, outside.filePath(QStringLiteral("trust"))));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("trust")), trustFolder));
    } else if (what.startsWith(QLatin1String("beyond"))) {
        const QByteArray pem = testsupport::readFile(anchor);
        QVERIFY(!pem.isEmpty());
        QVERIFY(testsupport::writeSparseFile(
            anchor, pem, what == QLatin1String("beyond its bound") ? 1024 * 1024 + 1 : (qint64(1) << 32) + 1));
    } else if (what.endsWith(QLatin1String(" entries"))) {
        // The anchor and empty files beside it.
        const int count = what.section(QLatin1Char(' '), 0, 0).toInt();
        // Writes count - 1 empty files; with the anchor that makes count entries, for example 511
        // + 1 = 512.
        for (int i = 1; i < count; ++i)
            QVERIFY(testsupport::writeFile(trustFolder + QStringLiteral("/other-%1.pem").arg(i), QByteArray()));
        QCOMPARE(int(QDir(trustFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()), count);
    }
    // Signed after the trust folder was changed, though signing does not depend on the anchors.
    const QString path = writeTemp(QStringLiteral("anchored.exe"), signedBytes(m_maker, QByteArray("program")));
    // Starts at -1 so that a run which never sets it cannot pass as 0.
    HRESULT status = -1;
    QVERIFY(testsupport::finishesWithin(
        5000, [&] { status = trust()->WinVerifyTrust(path, nullptr); },
        what == QLatin1String("fifo") ? trustFolder + QStringLiteral("/other.pem") : QString()));
    QTEST(status, "status");
}

void tst_Trust::signerNames()
{
    // Built straight from the maker's DER bytes, without any verification.
    const CertificateContext cert{signingfixture::certificateDer(m_maker)};
    QVERIFY(!cert.isNull());
    QCOMPARE(trust()->CertGetNameString(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE), QStringLiteral("Corvane"));
    // The maker's certificate has no e-mail name, so that type gives an empty string.
    QCOMPARE(trust()->CertGetNameString(cert, CERT_NAME_EMAIL_TYPE), QString());
    QCOMPARE(trust()->CertGetNameString(CertificateContext{QByteArray("not a certificate")},
                                        CERT_NAME_SIMPLE_DISPLAY_TYPE),
             QString());
}

// A key and a certificate that do not match: signing must fail with "does not belong" and leave
// the input byte for byte as it was.
void tst_Trust::signerKeepsInputWhenItFails()
{
    const QByteArray content("package contents");
    const QString path = writeTemp(QStringLiteral("package.msi"), content);
    const Identity mismatched{m_stranger.key, m_maker.certificate};
    QString errors;
    QVERIFY(!signingfixture::signFile(mismatched, path, QString(), &errors));
    QVERIFY2(errors.contains(QLatin1String("does not belong")), qPrintable(errors));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

// Signing to a separate output leaves the input untouched and unsigned, while the output holds the
// content followed by a signature.
void tst_Trust::signerWritesCopy()
{
    testsupport::TempSystemRoot root;
    QVERIFY(signingfixture::trustCertificate(m_maker, QStringLiteral("maker.pem")));
    const QByteArray content("transform contents");
    const QString input = writeTemp(QStringLiteral("1031.mst"), content);
    const QString output = m_dir.filePath(QStringLiteral("signed/1031.mst"));
    // The output's folder is made before signing.
    QDir().mkpath(m_dir.filePath(QStringLiteral("signed")));
    QVERIFY(signingfixture::signFile(m_maker, input, output));
    QFile in(input);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), content);
    QFile out(output);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QVERIFY(out.readAll().startsWith(content));
    QCOMPARE(trust()->WinVerifyTrust(input, nullptr), TRUST_E_NOSIGNATURE);
    QCOMPARE(trust()->WinVerifyTrust(output, nullptr), qint32(0));
}

void tst_Trust::largeFileIsStreamed()
{
    testsupport::TempSystemRoot root;
    QVERIFY(signingfixture::trustCertificate(m_maker, QStringLiteral("maker.pem")));
    // 5242897 bytes; i * 7 truncated to a char repeats every 256 bytes, so the content is not all
    // zeros.
    QByteArray content(5 * 1024 * 1024 + 17, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    const QString path = writeTemp(QStringLiteral("large.exe"), content);
    QVERIFY(signingfixture::signFile(m_maker, path));
    QCOMPARE(trust()->WinVerifyTrust(path, nullptr), qint32(0));

    // A change near the end of the content is found as well.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(content.size() - 1));
    // Flipping bit 0x40 of the last content byte, just before the signature, must change the
    // digest.
    QVERIFY(file.putChar(char(content.at(content.size() - 1) ^ 0x40)));
    file.close();
    QCOMPARE(trust()->WinVerifyTrust(path, nullptr), TRUST_E_BAD_DIGEST);
}

QTEST_GUILESS_MAIN(tst_Trust)
#include "tst_trust.moc"
