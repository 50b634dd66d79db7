// The gate's calls that act on a held file alone (removeFile and rename
// with a HeldFile) against another thread that puts its own file at the
// name at any moment: the other file is never removed nor moved, and the
// call answers false (ESTALE) whenever the held file was not there. The
// same on a file system that refuses RENAME_NOREPLACE, and there a rename
// that replaces nothing, which never takes the other file's name away.
#include "platform/gate/confined.h"
#include "platform/gate/heldfile.h"
#include "platform/gate/sysroot.h"
#include "platform/gate/testseams.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// The rounds each race runs. The other thread's rename is aimed at the
// call (Aim steers it to land about as often before the call's look as
// after it), so that where the two threads run at once, a call that looks
// at the name and then acts on it is caught in between in many rounds; on
// old code it was within the first hundred. Where they cannot run at once
// the race is seldom met, and the test proves less.
constexpr int kRounds = 2000;

// A sync that syncs nothing: the durable rename's syncs take their place
// in the race without waiting on the disk.
int syncNothing(int)
{
    return 0;
}

// Makes a plain file at name holding data; its inode, or 0.
ino_t makeFile(const QByteArray &name, const char *data)
{
    const confined::HeldFile file(::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    struct stat st {};
    if (!file.isOpen() || ::write(file.handle(), data, qstrlen(data)) < 0 || ::fstat(file.handle(), &st) != 0)
        return 0;
    return st.st_ino;
}

// The inode at name, 0 when nothing stands there.
ino_t inodeAt(const QByteArray &name)
{
    struct stat st {};
    return ::lstat(name.constData(), &st) == 0 ? st.st_ino : 0;
}

// A thread that renames its own file over a name once a round, after a
// wait of its own: at once, or at any moment of the call that the main
// thread makes meanwhile, or after it.
class Swapper
{
public:
    Swapper(const QByteArray &from, const QByteArray &over)
        : m_from(from)
        , m_over(over)
        , m_thread([this] { run(); })
    {
    }
    ~Swapper()
    {
        m_stop = true;
        m_thread.join();
    }

    // Starts round, in which the rename comes after spins turns of a wait.
    void start(int round, unsigned spins)
    {
        m_spins = spins;
        m_round = round;
    }
    // Waits for the rename of round; false when it failed.
    bool finish(int round)
    {
        while (m_done.load() != round)
            std::this_thread::yield();
        return m_renamed;
    }

private:
    void run()
    {
        int last = 0;
        while (!m_stop) {
            const int round = m_round.load();
            if (round == last) {
                std::this_thread::yield();
                continue;
            }
            for (unsigned i = m_spins.load(); i > 0; --i)
                m_sink.fetch_add(1, std::memory_order_relaxed);
            m_renamed = ::rename(m_from.constData(), m_over.constData()) == 0;
            last = round;
            m_done = round;
        }
    }

    const QByteArray m_from;
    const QByteArray m_over;
    std::atomic<int> m_round{0};
    std::atomic<int> m_done{0};
    std::atomic<unsigned> m_spins{0};
    std::atomic<bool> m_renamed{false};
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned> m_sink{0};
    std::thread m_thread;
};

// The swapper's wait, round after round: it starts at about one call's
// length, and moves towards the moment the call looks at the name (a
// swap that came before it is answered false, one after it true), so that
// the rounds gather where a call that looks, then acts, would be caught in
// between, however fast the machine runs the call.
class Aim
{
public:
    explicit Aim(unsigned start)
        : m_center(start)
    {
    }
    // The wait of the next round: around the center, from half of it to
    // one and a half.
    unsigned next() const
    {
        return unsigned(m_center * (0.5 + QRandomGenerator::global()->generateDouble()));
    }
    // The swap of the round came after the call's look (it answered true),
    // or before it.
    void landed(bool after) { m_center = qBound(1.0, after ? m_center / 1.02 : m_center * 1.02, 1e8); }

private:
    double m_center;
};

// How many turns of the swapper's wait one call of act takes, about.
unsigned spinsPerCall(const std::function<void()> &act)
{
    using Clock = std::chrono::steady_clock;
    std::atomic<unsigned> sink{0};
    const auto spinStart = Clock::now();
    constexpr unsigned kSpins = 1u << 20;
    for (unsigned i = 0; i < kSpins; ++i)
        sink.fetch_add(1, std::memory_order_relaxed);
    const double perSpin = std::chrono::duration<double>(Clock::now() - spinStart).count() / kSpins;
    const auto callStart = Clock::now();
    constexpr int kCalls = 200;
    for (int i = 0; i < kCalls; ++i)
        act();
    const double perCall = std::chrono::duration<double>(Clock::now() - callStart).count() / kCalls;
    return unsigned(qBound(1.0, perCall / qMax(perSpin, 1e-12), 1e7));
}

} // namespace

class tst_ConfinedHeld : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void heldRemovalNeverTakesAnotherFile_data();
    void heldRemovalNeverTakesAnotherFile();
    void heldRenameNeverMovesAnotherFile_data();
    void heldRenameNeverMovesAnotherFile();
    void secondNameNeverCostsAnotherFileItsName();

private:
    QString drive(const QString &relative) const { return m_root->filePath(QStringLiteral("drive/") + relative); }
    // The names in the folder of the race.
    QStringList namesInFolder() const
    {
        return QDir(drive(QStringLiteral("Temp/Race"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_ConfinedHeld::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    QVERIFY(m_root->isValid());
    systemRoot();
    QVERIFY(QDir().mkpath(drive(QStringLiteral("Temp/Race"))));
}

void tst_ConfinedHeld::cleanup()
{
    confined::setSyncCall(nullptr);
    m_root.reset();
}

void tst_ConfinedHeld::heldRemovalNeverTakesAnotherFile_data()
{
    QTest::addColumn<bool>("refused"); // the file system refuses RENAME_NOREPLACE
    QTest::newRow("rename without replacing") << false;
    QTest::newRow("a file system that refuses RENAME_NOREPLACE") << true;
}

void tst_ConfinedHeld::heldRemovalNeverTakesAnotherFile()
{
    // Each round: the held file at its name, the other thread's file
    // renamed over that name at some moment, and the held removal. The
    // other file stays at the name whatever the moment; the removal
    // answers true only having removed the held file, else false with
    // ESTALE; nothing else is left in the folder.
    QFETCH(bool, refused);
    std::optional<testsupport::NoReplaceRefused> noReplace;
    if (refused)
        noReplace.emplace();
    const QString path = drive(QStringLiteral("Temp/Race/setup.exe.part"));
    const QByteArray name = QFile::encodeName(path);
    const QByteArray otherName = QFile::encodeName(drive(QStringLiteral("Temp/Race/other")));
    Aim aim(spinsPerCall([&] {
        ::unlink(name.constData());
        makeFile(name, "held");
        const confined::HeldFile held(::open(name.constData(), O_RDONLY | O_CLOEXEC));
        confined::removeFile(path, held);
    }));
    Swapper swapper(otherName, name);
    QString firstFault;
    for (int round = 1; round <= kRounds && firstFault.isEmpty(); ++round) {
        ::unlink(name.constData()); // the other file of the round before
        QVERIFY(makeFile(name, "held") != 0);
        const ino_t other = makeFile(otherName, "other");
        QVERIFY(other != 0);
        const confined::HeldFile held(::open(name.constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(held.isOpen());
        swapper.start(round, aim.next());
        errno = 0;
        const bool answered = confined::removeFile(path, held);
        const int error = errno;
        QVERIFY(swapper.finish(round));
        struct stat heldNow {};
        QVERIFY(::fstat(held.handle(), &heldNow) == 0);
        const QString where = QStringLiteral("round %1: ").arg(round);
        if (inodeAt(name) != other)
            firstFault = where + QStringLiteral("the other file is not at its name (answered %1)").arg(answered);
        else if (!answered && error != ESTALE)
            firstFault = where + QStringLiteral("answered false with errno %1").arg(error);
        else if (heldNow.st_nlink != 0)
            firstFault = where + QStringLiteral("the held file still has a name (answered %1)").arg(answered);
        else if (namesInFolder() != QStringList{QStringLiteral("setup.exe.part")})
            firstFault = where + QStringLiteral("the folder holds ") + namesInFolder().join(QStringLiteral(", "));
        aim.landed(answered);
    }
    QVERIFY2(firstFault.isEmpty(), qPrintable(firstFault));
    if (noReplace)
        QVERIFY(noReplace->refused() > 0);
}

void tst_ConfinedHeld::heldRenameNeverMovesAnotherFile_data()
{
    QTest::addColumn<bool>("durable");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("refused"); // the file system refuses RENAME_NOREPLACE
    QTest::newRow("as written") << false << true << false;
    QTest::newRow("durable") << true << true << false;
    // The second name the rename then gives, and the first name it takes
    // away, act on the held file alone as well.
    QTest::newRow("replacing nothing, RENAME_NOREPLACE refused") << false << false << true;
    QTest::newRow("durable, RENAME_NOREPLACE refused") << true << true << true;
}

void tst_ConfinedHeld::heldRenameNeverMovesAnotherFile()
{
    // Each round: the held file at its name, the other thread's file
    // renamed over that name at some moment, and the held rename to the
    // target. The other file stays at the name and never reaches the
    // target; the rename answers true only having moved the held file
    // there, else false with ESTALE and no target.
    QFETCH(bool, durable);
    QFETCH(bool, replace);
    QFETCH(bool, refused);
    std::optional<testsupport::NoReplaceRefused> noReplace;
    if (refused)
        noReplace.emplace();
    const confined::Keep keep = durable ? confined::Keep::Durable : confined::Keep::AsWritten;
    if (durable)
        confined::setSyncCall(syncNothing);
    const QString path = drive(QStringLiteral("Temp/Race/setup.exe.part"));
    const QString target = drive(QStringLiteral("Temp/Race/setup.exe"));
    const QByteArray name = QFile::encodeName(path);
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray otherName = QFile::encodeName(drive(QStringLiteral("Temp/Race/other")));
    Aim aim(spinsPerCall([&] {
        ::unlink(name.constData());
        makeFile(name, "held");
        const confined::HeldFile held(::open(name.constData(), O_RDONLY | O_CLOEXEC));
        confined::rename(path, held, target, replace, keep);
        ::unlink(targetName.constData());
    }));
    Swapper swapper(otherName, name);
    QString firstFault;
    for (int round = 1; round <= kRounds && firstFault.isEmpty(); ++round) {
        ::unlink(targetName.constData());
        ::unlink(name.constData()); // the other file of the round before
        const ino_t file = makeFile(name, "held");
        const ino_t other = makeFile(otherName, "other");
        QVERIFY(file != 0 && other != 0);
        const confined::HeldFile held(::open(name.constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(held.isOpen());
        swapper.start(round, aim.next());
        errno = 0;
        const bool answered = confined::rename(path, held, target, replace, keep);
        const int error = errno;
        QVERIFY(swapper.finish(round));
        const QString where = QStringLiteral("round %1: ").arg(round);
        const QStringList names = namesInFolder();
        if (inodeAt(name) != other)
            firstFault = where + QStringLiteral("the other file is not at its name (answered %1)").arg(answered);
        else if (answered && inodeAt(targetName) != file)
            firstFault = where + QStringLiteral("answered true, and the target is not the held file");
        else if (!answered && error != ESTALE)
            firstFault = where + QStringLiteral("answered false with errno %1").arg(error);
        else if (!answered && inodeAt(targetName) != 0)
            firstFault = where + QStringLiteral("answered false, and something stands at the target");
        else if (names
                 != (answered ? QStringList{QStringLiteral("setup.exe"), QStringLiteral("setup.exe.part")}
                              : QStringList{QStringLiteral("setup.exe.part")}))
            firstFault = where + QStringLiteral("the folder holds ") + names.join(QStringLiteral(", "));
        aim.landed(answered);
    }
    QVERIFY2(firstFault.isEmpty(), qPrintable(firstFault));
    if (noReplace)
        QVERIFY(noReplace->refused() > 0);
}

void tst_ConfinedHeld::secondNameNeverCostsAnotherFileItsName()
{
    // On a file system that refuses RENAME_NOREPLACE, a rename that may
    // replace nothing gives the entry its new name as a second name, then
    // takes the first one away. Each round: the file at its name, the other
    // thread's file renamed over that name at some moment, and the rename.
    // Whatever the moment, the other file keeps a name (the old one, or the
    // new one when it came before the rename), the rename answers true, and
    // nothing else is left in the folder.
    testsupport::NoReplaceRefused noReplace;
    const QString path = drive(QStringLiteral("Temp/Race/a.txt"));
    const QString target = drive(QStringLiteral("Temp/Race/a.txt.bak"));
    const QByteArray name = QFile::encodeName(path);
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray otherName = QFile::encodeName(drive(QStringLiteral("Temp/Race/other")));
    Aim aim(spinsPerCall([&] {
        ::unlink(name.constData());
        ::unlink(targetName.constData());
        makeFile(name, "moved");
        confined::rename(path, target, false);
    }));
    Swapper swapper(otherName, name);
    QString firstFault;
    for (int round = 1; round <= kRounds && firstFault.isEmpty(); ++round) {
        ::unlink(targetName.constData());
        ::unlink(name.constData());
        const ino_t file = makeFile(name, "moved");
        const ino_t other = makeFile(otherName, "other");
        QVERIFY(file != 0 && other != 0);
        swapper.start(round, aim.next());
        errno = 0;
        const bool answered = confined::rename(path, target, false);
        const int error = errno;
        QVERIFY(swapper.finish(round));
        const QString where = QStringLiteral("round %1: ").arg(round);
        const ino_t atName = inodeAt(name);
        const ino_t atTarget = inodeAt(targetName);
        const QStringList names = namesInFolder();
        if (!answered)
            firstFault = where + QStringLiteral("answered false with errno %1").arg(error);
        else if (atName != other && atTarget != other)
            firstFault = where + QStringLiteral("the other file lost its name");
        else if (atTarget != file && atTarget != other)
            firstFault = where + QStringLiteral("the target is neither file");
        else if (!names.contains(QStringLiteral("a.txt.bak")) || names.size() > 2)
            firstFault = where + QStringLiteral("the folder holds ") + names.join(QStringLiteral(", "));
        // The swap came after the rename took the file (the other file
        // kept the old name), or before it.
        aim.landed(atName == other);
    }
    QVERIFY2(firstFault.isEmpty(), qPrintable(firstFault));
    QVERIFY(noReplace.refused() > 0);
}

QTEST_GUILESS_MAIN(tst_ConfinedHeld)
#include "tst_confinedheld.moc"
