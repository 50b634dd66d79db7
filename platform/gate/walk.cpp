// The walk: every gate call finds the entry it acts on by opening the
// folders on its way one name at a time, each relative to the one before,
// from the top of the path's place (drive/, the root, or /). Each folder
// is then used through the descriptor it was opened and looked at with,
// never found again by its name: a folder put at a name on the way after
// the walk passed it is not the one used. The last name is acted on as it
// stands when the call acts on it. In drive/ a link on the way is followed
// only while it stays in the drive; in the root no link is ever followed;
// outside the root the way is walked as the system walks it.

#include "platform/gate/confined_p.h"

#include "platform/gate/sysroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <deque>
#include <map>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {
namespace {

constexpr int kMaxLinks = 40;

bool belowNamed(const QString &named, const QString &clean, QString *rest)
{
    if (named.isEmpty())
        return false;
    if (clean == named) {
        rest->clear();
        return true;
    }
    if (named == QLatin1String("/") && clean.startsWith(named)) {
        *rest = clean.mid(1);
        return true;
    }
    if (clean.startsWith(named) && clean.at(named.size()) == QLatin1Char('/')) {
        *rest = clean.mid(named.size() + 1);
        return true;
    }
    return false;
}

} // namespace

QString drivePath()
{
    return systemRootPath(QStringLiteral("drive"));
}

bool below(const QString &folder, const QString &absolute, QString *rest)
{
    const QString clean = QDir::cleanPath(absolute);
    return belowNamed(folder, clean, rest) || belowNamed(QFileInfo(folder).canonicalFilePath(), clean, rest);
}

bool belowDrive(const QString &absolute, QString *rest)
{
    return below(drivePath(), absolute, rest);
}

namespace {

// Where the cleaned path clean lies, and its part below that place. The
// root's and the drive's names as the root names them are tried first, then
// their canonical paths (an absolute link may use either), which costs a
// look at every folder of their way. A path below the root's name but not
// below drive/ by name cannot lie below drive/'s canonical path: that path
// is the root's canonical path and "/drive", and the root's name would have
// to lead into itself.
Place lieOf(const QString &clean, QString *rest)
{
    const QString root = systemRoot();
    const QString drive = root + QStringLiteral("/drive");
    if (belowNamed(drive, clean, rest))
        return Place::Drive;
    if (belowNamed(root, clean, rest))
        return Place::Root;
    if (belowNamed(QFileInfo(drive).canonicalFilePath(), clean, rest))
        return Place::Drive;
    if (belowNamed(QFileInfo(root).canonicalFilePath(), clean, rest))
        return Place::Root;
    belowNamed(QStringLiteral("/"), clean, rest);
    return Place::Outside;
}

} // namespace

bool namesOf(const QString &path, Place *place, QByteArrayList *names)
{
    if (hasControlCharacter(path) || !QDir::isAbsolutePath(path)) {
        errno = EINVAL;
        return false;
    }
    QString rest;
    *place = lieOf(QDir::cleanPath(path), &rest);
    names->clear();
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        names->append(QFile::encodeName(part));
    return true;
}

bool Walk::start()
{
    HeldFile top;
    if (m_place == Place::Outside) {
        top.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    } else {
        top = openSystemRoot();
        if (top.isOpen() && m_place == Place::Drive)
            top.reset(::openat(top.handle(), "drive", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!top.isOpen())
        return false;
    m_fds.push_back(std::move(top));
    return true;
}

bool Walk::startTo(const QString &path, QByteArrayList *names)
{
    return namesOf(path, &m_place, names) && start();
}

bool Walk::descend(const QByteArrayList &folders, bool create)
{
    std::deque<QByteArray> pending(folders.cbegin(), folders.cend());
    int links = 0;
    while (!pending.empty()) {
        const QByteArray name = pending.front();
        pending.pop_front();
        if (name.isEmpty() || name == ".")
            continue;
        if (m_unmade > 0) {
            // Within folders still to be made, names are text alone.
            m_unmade += name == ".." ? -1 : 1;
            continue;
        }
        if (name == "..") {
            m_plain = false;
            if (m_fds.size() == 1) {
                if (m_place == Place::Outside)
                    continue; // "/.." is "/"
                return leave();
            }
            m_fds.pop_back();
            continue;
        }
        HeldFile folder(::openat(top(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.isOpen()) {
            m_fds.push_back(std::move(folder));
            continue;
        }
        if (errno == ENOENT && m_unmade == 0) {
            ++m_unmade; // looking only: taken as made
            continue;
        }
        if (errno == ENOENT && create) {
            // The whole way is looked at before the first folder is made.
            if (!m_lookedAhead && !lookAhead(name, pending))
                return false;
            if (makeFolderAt(top(), name) != 0 && errno != EEXIST)
                return false;
            pending.push_front(name);
            continue;
        }
        if (errno != ENOTDIR && errno != ELOOP)
            return false;
        // A link, or an entry that is no folder.
        char target[PATH_MAX];
        const ssize_t size = ::readlinkat(top(), name.constData(), target, sizeof target);
        if (size < 0) {
            errno = ENOTDIR;
            return false;
        }
        if (m_place == Place::Root) {
            errno = ELOOP; // the root's own folders are never reached through a link
            return false;
        }
        // A link that cannot be followed is taken for one that leads out.
        if (size == ssize_t(sizeof target) || ++links > kMaxLinks)
            return m_place == Place::Drive ? leave() : fail(ELOOP);
        m_plain = false;
        const QByteArray text(target, size);
        QByteArrayList parts = text.split('/');
        if (text.startsWith('/')) {
            if (m_place == Place::Drive) {
                // Followed from the drive, when it names a place in it.
                QString rest;
                if (!belowDrive(QFile::decodeName(text), &rest))
                    return leave();
                parts = QFile::encodeName(rest).split('/');
            }
            while (m_fds.size() > 1)
                m_fds.pop_back();
        }
        for (auto it = parts.crbegin(); it != parts.crend(); ++it)
            pending.push_front(*it);
    }
    return true;
}

bool Walk::look(const QByteArrayList &folders)
{
    m_unmade = 0;
    const bool passed = descend(folders);
    m_unmade = -1;
    return passed;
}

bool Walk::lookAhead(const QByteArray &name, const std::deque<QByteArray> &pending)
{
    Walk probe(m_place);
    for (const HeldFile &folder : m_fds) {
        HeldFile copy = duplicate(folder.handle());
        if (!copy.isOpen())
            return false;
        probe.m_fds.push_back(std::move(copy));
    }
    QByteArrayList way{name};
    way.append(QByteArrayList(pending.cbegin(), pending.cend()));
    if (!probe.look(way)) {
        m_leftDrive = probe.m_leftDrive;
        return false;
    }
    m_lookedAhead = true;
    return true;
}

// ---- Ways kept while a HeldWays lives ----

namespace {

struct KeptFolder
{
    HeldFile folder;
    struct stat was {}; // the folder when it was kept: its device and inode tell it
    // Where it is kept, the folder kept above it (none for a place's top)
    // and its name there. Whatever is kept below a folder goes with it.
    QByteArray key;
    const KeptFolder *above = nullptr;
    QByteArray name;
};

} // namespace

struct HeldWays::Private
{
    static constexpr size_t kMostKept = 256;

    // The root's name when the first way was kept: another root forgets
    // every way.
    QString root;
    // By place and names below its top: "<place>" for the top itself,
    // "<place>/name/name..." below it. The root's own folder is kept as the
    // Root place's top, and checked before the drive's.
    std::map<QByteArray, KeptFolder> folders;
    std::unordered_set<int> descriptors; // of the folders kept
    // While a OneCall spans a gate call: folders forgotten meanwhile (kept
    // open until it ends), and whether the drive's top was seen standing.
    int spans = 0;
    bool topSeen = false;
    std::vector<HeldFile> forgotten;

    static QByteArray key(Place place, const QByteArrayList &folders, qsizetype count)
    {
        QByteArray key(1, char('0' + int(place)));
        for (qsizetype i = 0; i < count; ++i) {
            key += '/';
            key += folders.at(i);
        }
        return key;
    }

    const KeptFolder *find(const QByteArray &key) const
    {
        const auto found = folders.find(key);
        return found == folders.end() ? nullptr : &found->second;
    }

    // Forgets the folder kept at key and every one kept below it.
    void forget(const QByteArray &key)
    {
        auto it = folders.lower_bound(key);
        while (it != folders.end() && it->first.startsWith(key)
               && (it->first.size() == key.size() || it->first.at(key.size()) == '/'))
            it = erase(it);
    }

    // Forgets every folder kept.
    void forgetAll()
    {
        for (auto it = folders.begin(); it != folders.end();)
            it = erase(it);
    }

    std::map<QByteArray, KeptFolder>::iterator erase(std::map<QByteArray, KeptFolder>::iterator it)
    {
        descriptors.erase(it->second.folder.handle());
        if (spans > 0)
            forgotten.push_back(std::move(it->second.folder));
        return folders.erase(it);
    }

    static bool standsAt(int parent, const QByteArray &name, const KeptFolder &kept)
    {
        struct stat st {};
        return ::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)
            && sameFile(st, kept.was);
    }

    // Whether the top of place stands where it was kept: drive/ in the
    // root's folder, which is held as it was first walked to for as long
    // as the ways are kept.
    bool topStands(Place place)
    {
        if (place != Place::Drive)
            return find(key(place, {}, 0)) != nullptr;
        const KeptFolder *root = find(key(Place::Root, {}, 0));
        const KeptFolder *drive = find(key(Place::Drive, {}, 0));
        if (!root || !drive)
            return false;
        if (spans > 0 && topSeen)
            return true;
        if (!standsAt(root->folder.handle(), "drive", *drive)) {
            // The two may have been walked to in two roots: both are
            // walked to again.
            forget(key(Place::Drive, {}, 0));
            forget(key(Place::Root, {}, 0));
            return false;
        }
        topSeen = spans > 0;
        return true;
    }

    bool keep(const QByteArray &key, const KeptFolder *above, const QByteArray &name, HeldFile folder)
    {
        struct stat st {};
        if (!folder.isOpen() || ::fstat(folder.handle(), &st) != 0)
            return false;
        KeptFolder &kept = folders[key];
        descriptors.insert(folder.handle());
        kept.folder = std::move(folder);
        kept.was = st;
        kept.key = key;
        kept.above = above;
        kept.name = name;
        return true;
    }
};

namespace {

thread_local HeldWays::Private *t_heldWays = nullptr;

} // namespace

HeldWays::HeldWays()
    : d(std::make_unique<Private>())
{
    m_outer = t_heldWays;
    t_heldWays = d.get();
}

HeldWays::~HeldWays()
{
    t_heldWays = m_outer;
}

int keptWay(Place place, const QByteArrayList &folders)
{
    HeldWays::Private *ways = t_heldWays;
    if (!ways || ways->folders.empty())
        return -1;
    const int saved = errno;
    const auto miss = [saved] {
        errno = saved;
        return -1;
    };
    if (place != Place::Outside && ways->root != systemRoot()) {
        ways->forgetAll();
        return miss();
    }
    const KeptFolder *wanted = ways->find(HeldWays::Private::key(place, folders, folders.size()));
    if (!wanted || !ways->topStands(place))
        return miss();
    // Each folder of the way, from the top down, still stands at its name
    // in the one above it.
    constexpr qsizetype kDeepest = 64;
    if (folders.size() > kDeepest)
        return miss();
    const KeptFolder *way[kDeepest];
    qsizetype depth = 0;
    for (const KeptFolder *here = wanted; here->above; here = here->above) {
        if (depth == folders.size())
            return miss();
        way[depth++] = here;
    }
    if (depth != folders.size())
        return miss();
    while (depth > 0) {
        const KeptFolder *here = way[--depth];
        if (!HeldWays::Private::standsAt(here->above->folder.handle(), here->name, *here)) {
            const QByteArray key = here->key;
            ways->forget(key);
            return miss();
        }
    }
    errno = saved;
    return wanted->folder.handle();
}

void keepWay(Place place, const QByteArrayList &folders, Walk &walk)
{
    HeldWays::Private *ways = t_heldWays;
    if (!ways || !walk.plain())
        return;
    const int saved = errno;
    std::vector<HeldFile> opened = walk.takeFolders();
    if (opened.size() == size_t(folders.size()) + 1) {
        const QString root = place == Place::Outside ? ways->root : systemRoot();
        // Only so many are kept open at a time (each holds a descriptor):
        // past that, the ways start anew.
        if (root != ways->root || ways->folders.size() + opened.size() > HeldWays::Private::kMostKept) {
            ways->forgetAll();
            ways->root = root;
        }
        bool kept = true;
        // The top of a place in the root is kept with the root's own
        // folder above it, which tells whether it is still the root.
        if (place == Place::Drive && !ways->find(HeldWays::Private::key(Place::Root, {}, 0)))
            kept = ways->keep(HeldWays::Private::key(Place::Root, {}, 0), nullptr, QByteArray(), openSystemRoot());
        const KeptFolder *above = nullptr;
        for (qsizetype i = 0; kept && i <= folders.size(); ++i) {
            const QByteArray key = HeldWays::Private::key(place, folders, i);
            if (!ways->find(key))
                kept = ways->keep(key, above, i == 0 ? QByteArray() : folders.at(i - 1), std::move(opened[size_t(i)]));
            above = ways->find(key);
        }
    }
    errno = saved;
}

OneCall::OneCall()
{
    if (HeldWays::Private *ways = t_heldWays) {
        m_active = true;
        if (ways->spans++ == 0)
            ways->topSeen = false;
    }
}

OneCall::~OneCall()
{
    HeldWays::Private *ways = t_heldWays;
    if (!m_active || !ways)
        return;
    if (--ways->spans == 0) {
        ways->topSeen = false;
        const int saved = errno;
        ways->forgotten.clear();
        errno = saved;
    }
}

bool OneCall::keeps(int folder)
{
    const HeldWays::Private *ways = t_heldWays;
    return ways && folder >= 0 && ways->descriptors.count(folder) != 0;
}

Place placeOf(const QString &path)
{
    QString rest;
    return lieOf(QDir::cleanPath(path), &rest);
}

bool leadsOut(const QString &path)
{
    Walk walk;
    QByteArrayList names;
    if (!walk.startTo(path, &names))
        return false;
    // The part that is missing is made in the drive, and is looked at as
    // made.
    if (walk.place() != Place::Drive || walk.look(names)) {
        errno = 0;
        return false;
    }
    return walk.leftDrive();
}

QString linkLeadingOut(const QString &path)
{
    // The first prefix whose own way leads out is the entry to blame; one
    // whose way cannot be looked at ends the search, with its errno.
    const QString clean = QDir::cleanPath(path);
    for (qsizetype slash = clean.indexOf(QLatin1Char('/'), 1);; slash = clean.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString prefix = slash < 0 ? clean : clean.left(slash);
        if (leadsOut(prefix))
            return prefix;
        if (errno != 0)
            return QString();
        if (slash < 0)
            return QString();
    }
}

} // namespace confined
} // namespace platform
