// The walk: every gate call finds the entry it acts on by opening the
// folders on its way one name at a time, each relative to the one before,
// from the top of the path's place (drive/, the root, or /). Nothing can be
// swapped in between a check and the use. In drive/ a link on the way is
// followed only while it stays in the drive; in the root no link is ever
// followed; outside the root the way is walked as the system walks it.

#include "platform/gate/confined_p.h"

#include "platform/gate/sysroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <deque>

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

bool namesOf(const QString &path, Place *place, QByteArrayList *names)
{
    if (hasControlCharacter(path) || !QDir::isAbsolutePath(path)) {
        errno = EINVAL;
        return false;
    }
    QString rest;
    if (belowDrive(path, &rest))
        *place = Place::Drive;
    else if (below(systemRoot(), path, &rest))
        *place = Place::Root;
    else if (below(QStringLiteral("/"), path, &rest))
        *place = Place::Outside;
    else {
        errno = EINVAL;
        return false;
    }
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

Place placeOf(const QString &path)
{
    QString rest;
    if (belowDrive(path, &rest))
        return Place::Drive;
    if (below(systemRoot(), path, &rest))
        return Place::Root;
    return Place::Outside;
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
