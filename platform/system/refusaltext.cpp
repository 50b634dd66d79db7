/*
 * Turns EntryCause values into refusal sentences. A Composer holds one RefusalWords function and
 * passes every English source piece through it, so the same composition yields English
 * (englishWords returns the source itself) or a translation. text() frames the cause's own
 * sentence, made by bare(), in what it stands within. bare() switches on the cause's kind to the
 * helpers for rights, failed actions and ini entries, most of which fill refusal's "<path>
 * <wrong>; <remedy>." form. The free functions build a Composer for English or for given words,
 * some after making the cause through sysroot.h's functions.
 */
#include "platform/system/refusaltext.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The rights of a cause index its phrases as bits.
static_assert(R_OK == 4 && W_OK == 2 && X_OK == 1, "the phrases of the rights are indexed by their bits");

// One piece of a refusal as the catalogues hold it: the English source, and
// the comment that tells a translator what its places hold (none for most).
// QT_TRANSLATE_NOOP3 makes one from its braces.
struct Source
{
    // Not explicit, so the bare string that QT_TRANSLATE_NOOP leaves converts into a Source with a
    // null comment wherever words() takes one, while QT_TRANSLATE_NOOP3's braces fill both
    // members.
    Source(const char *text, const char *comment = nullptr)
        : text(text), comment(comment)
    {
    }
    const char *text;
    const char *comment;
};

// The comment is ignored and the source is taken as it stands, decoded as UTF-8, as an English
// catalogue would give it.
QString englishWords(const char *source, const char *)
{
    return QString::fromUtf8(source);
}

// Makes the refusals from their causes, each piece in the words that words
// gives for its source. The context of the markings is the catalogues'
// name for these words, under which the installer translates them.
class Composer
{
public:
    // Every piece calls m_words without a check, so words must not be null.
    explicit Composer(RefusalWords words)
        : m_words(words)
    {
    }

    QString text(const EntryCause &cause) const;
    QString refusal(const QString &path, const QString &wrong, const QString &remedy) const;
    QString entryKind(int mode) const;
    QString folderRemedy(const EntryCause &cause) const;
    // "<path> is <kind>, not a plain file; <remedy>."
    QString notPlainFile(const QString &path, int mode, const QString &remedy) const;
    // "remove it", with what becomes of the entry then in brackets where
    // afterwards says something.
    QString removal(const QString &afterwards) const;

private:
    // For a piece marked with QT_TRANSLATE_NOOP the comment passed on is null.
    QString words(const Source &source) const { return m_words(source.text, source.comment); }
    // The cause itself, without what it stands within.
    QString bare(const EntryCause &cause) const;
    QString rights(const EntryCause &cause) const;
    QString failed(const EntryCause &cause) const;
    QString iniNotFile(const EntryCause &cause) const;

    RefusalWords m_words;
};

// An empty inner sentence (a None cause, or a kind bare() does not list) stays empty whatever
// within says. Otherwise a root that could not be made, with root "/srv/root", reads "The system
// root /srv/root cannot be made: <inner>".
QString Composer::text(const EntryCause &cause) const
{
    const QString inner = bare(cause);
    if (inner.isEmpty())
        return inner;
    switch (cause.within) {
    case EntryCause::Direct:
        return inner;
    case EntryCause::RootNotMade:
        return words(QT_TRANSLATE_NOOP3("CRootRefusals", "The system root %1 cannot be made: %2",
                                        "%1 = the folder of the system root; %2 = what keeps it from being made, a "
                                        "sentence of its own"))
            .arg(cause.root, inner);
    case EntryCause::ProgramFilesFolder:
        return words(QT_TRANSLATE_NOOP3("CRootRefusals", "The system cannot give its program files folder: %1",
                                        "%1 = what stands in its way, a sentence"))
            .arg(inner);
    case EntryCause::CommonAppDataFolder:
        return words(QT_TRANSLATE_NOOP3("CRootRefusals",
                                        "The system cannot give its common application data folder: %1",
                                        "%1 = what stands in its way, a sentence"))
            .arg(inner);
    case EntryCause::TempFolder:
        return words(QT_TRANSLATE_NOOP3("CRootRefusals", "The system cannot give its temporary folder: %1",
                                        "%1 = what stands in its way, a sentence"))
            .arg(inner);
    }
    // A within value outside the switch gives the inner sentence unframed.
    return inner;
}

QString Composer::refusal(const QString &path, const QString &wrong, const QString &remedy) const
{
    // The multi-argument arg fills %1, %2 and %3 in one pass, so a path that itself holds "%2" is
    // not filled again by wrong.
    return words(QT_TRANSLATE_NOOP3("CRootRefusals", "%1 %2; %3.",
                                    "The form of every refusal: %1 = a file or folder; %2 = what is wrong with it; "
                                    "%3 = what to do about it"))
        .arg(path, wrong, remedy);
}

// Masking with S_IFMT compares only the type bits: a mode of 040755 is a folder, whatever its
// rights. A mode of 0 or an unlisted type gives "of an unknown kind", which reads as "is of an
// unknown kind, not a plain file".
QString Composer::entryKind(int mode) const
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "a plain file"));
    case S_IFDIR:
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "a folder"));
    case S_IFIFO:
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "a fifo"));
    case S_IFSOCK:
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "a socket"));
    case S_IFCHR:
    case S_IFBLK:
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "a device"));
    case S_IFLNK:
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "a symbolic link"));
    default:
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "of an unknown kind"));
    }
}

// Reads mayMakeFolder, parent and parentError, which the free folderRemedy and folderRemoval
// functions fill through setFolderRemedy. %1 stands twice in the text, and the one multi-argument
// arg fills both places with parent.
QString Composer::folderRemedy(const EntryCause &cause) const
{
    if (cause.mayMakeFolder)
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "the next run makes the folder"));
    return words(QT_TRANSLATE_NOOP3("CRootRefusals",
                                    "this user cannot make the folder in %1: %2; make it there, or give this user "
                                    "the right to write to %1",
                                    "%1 = the folder that holds it; %2 = the system's error text"))
        .arg(cause.parent, qt_error_string(cause.parentError));
}

QString Composer::notPlainFile(const QString &path, int mode, const QString &remedy) const
{
    return refusal(path,
                   words(QT_TRANSLATE_NOOP3("CRootRefusals", "is %1, not a plain file", "%1 = a folder, a fifo, ..."))
                       .arg(entryKind(mode)),
                   remedy);
}

// An empty afterwards gives a plain "remove it", with no brackets.
QString Composer::removal(const QString &afterwards) const
{
    if (afterwards.isEmpty())
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "remove it"));
    return words(QT_TRANSLATE_NOOP3("CRootRefusals", "remove it (%1)", "%1 = what becomes of the folder then"))
        .arg(afterwards);
}

// Index i holds the phrase for the rights whose bits make i (read 4, write 2, search 1). Index 0,
// an empty set, takes the same phrase as 7, all three rights.
QString Composer::rights(const EntryCause &cause) const
{
    // Whole phrases for each set of rights, so that each language words
    // them as it must; by the bits of the set, none standing for all.
    static const char *const cannot[] = {
        QT_TRANSLATE_NOOP("CRootRefusals", "cannot be read, written or searched by this user"),
        QT_TRANSLATE_NOOP("CRootRefusals", "cannot be searched by this user"),
        QT_TRANSLATE_NOOP("CRootRefusals", "cannot be written by this user"),
        QT_TRANSLATE_NOOP("CRootRefusals", "cannot be written or searched by this user"),
        QT_TRANSLATE_NOOP("CRootRefusals", "cannot be read by this user"),
        QT_TRANSLATE_NOOP("CRootRefusals", "cannot be read or searched by this user"),
        QT_TRANSLATE_NOOP("CRootRefusals", "cannot be read or written by this user"),
        QT_TRANSLATE_NOOP("CRootRefusals", "cannot be read, written or searched by this user"),
    };
    static const char *const give[] = {
        QT_TRANSLATE_NOOP("CRootRefusals", "give this user the right to read, write and search it"),
        QT_TRANSLATE_NOOP("CRootRefusals", "give this user the right to search it"),
        QT_TRANSLATE_NOOP("CRootRefusals", "give this user the right to write it"),
        QT_TRANSLATE_NOOP("CRootRefusals", "give this user the right to write and search it"),
        QT_TRANSLATE_NOOP("CRootRefusals", "give this user the right to read it"),
        QT_TRANSLATE_NOOP("CRootRefusals", "give this user the right to read and search it"),
        QT_TRANSLATE_NOOP("CRootRefusals", "give this user the right to read and write it"),
        QT_TRANSLATE_NOOP("CRootRefusals", "give this user the right to read, write and search it"),
    };
    constexpr int all = R_OK | W_OK | X_OK;
    // What is wrong comes from missing and the remedy from needed, so the two may name different
    // rights. Masking with all keeps both indexes within 0 to 7, whatever other bits the values
    // carry.
    QString wrong = words(cannot[cause.missing & all]);
    // A negative mode leaves the mode out. Otherwise the rights, set-id and sticky bits are shown
    // as four octal digits, so a mode of 040555 appears as "0555".
    if (cause.mode >= 0)
        wrong = words(QT_TRANSLATE_NOOP3("CRootRefusals", "%1 (mode %2)",
                                         "%1 = what this user cannot do; %2 = the entry's mode in octal, as 0555"))
                    .arg(wrong, QStringLiteral("%1").arg(cause.mode & 07777, 4, 8, QLatin1Char('0')));
    return refusal(cause.path, wrong, words(give[cause.needed & all]));
}

// Only MakeOrOpen takes the refusal form with a remedy; the other actions are a plain sentence
// with the system's error text.
QString Composer::failed(const EntryCause &cause) const
{
    const QString error = qt_error_string(cause.error);
    switch (cause.action) {
    case EntryCause::MakeOrOpen:
        return refusal(cause.path,
                       words(QT_TRANSLATE_NOOP3("CRootRefusals", "cannot be made or opened: %1",
                                                "%1 = the system's error text"))
                           .arg(error),
                       words(QT_TRANSLATE_NOOP("CRootRefusals", "make the folder, or name another system root")));
    case EntryCause::Open:
        return words(QT_TRANSLATE_NOOP3("CRootRefusals", "%1 cannot be opened: %2.",
                                        "%1 = a file or folder; %2 = the system's error text"))
            .arg(cause.path, error);
    case EntryCause::Read:
        return words(QT_TRANSLATE_NOOP3("CRootRefusals", "%1 cannot be read: %2.",
                                        "%1 = a file or folder; %2 = the system's error text"))
            .arg(cause.path, error);
    case EntryCause::Lock:
        return words(QT_TRANSLATE_NOOP3("CRootRefusals", "%1 cannot be locked: %2.",
                                        "%1 = a file; %2 = the system's error text"))
            .arg(cause.path, error);
    case EntryCause::LookAt:
        return words(QT_TRANSLATE_NOOP3("CRootRefusals", "%1 cannot be looked at: %2.",
                                        "%1 = a file or folder; %2 = the system's error text"))
            .arg(cause.path, error);
    }
    // An action outside the switch gives an empty sentence, and text() then returns empty as for
    // no cause.
    return QString();
}

// Only a symbolic link and a folder are named; every other type falls to the sentence that names a
// fifo, a socket or a device.
QString Composer::iniNotFile(const EntryCause &cause) const
{
    switch (cause.mode & S_IFMT) {
    case S_IFLNK:
        return words(QT_TRANSLATE_NOOP("CRootRefusals",
                                       "%1 is a symbolic link; remove it, or put a file in its place."))
            .arg(cause.path);
    case S_IFDIR:
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "%1 is a folder; remove it, or put a file in its place."))
            .arg(cause.path);
    default:
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "%1 is not a plain file (a fifo, a socket or a device); "
                                                        "remove it, or put a file in its place."))
            .arg(cause.path);
    }
}

// None, and any kind not listed below, give an empty sentence, which text() passes on unframed.
QString Composer::bare(const EntryCause &cause) const
{
    switch (cause.kind) {
    case EntryCause::None:
        return QString();
    case EntryCause::RootNameNotText:
        return words(QT_TRANSLATE_NOOP("CRootRefusals", "INSTALLER_SYSROOT names a folder whose name is not valid "
                                                        "text in the system's encoding; give the system root a "
                                                        "folder whose name is."));
    case EntryCause::MissingRights:
        return rights(cause);
    case EntryCause::ReadOnlyMount:
        // The mount point is named only when it is known and is not the entry itself.
        return refusal(cause.path,
                       cause.other.isEmpty() || cause.other == cause.path
                           ? words(QT_TRANSLATE_NOOP("CRootRefusals", "lies on a file system mounted read-only"))
                           : words(QT_TRANSLATE_NOOP3("CRootRefusals", "lies on a file system mounted read-only at %1",
                                                      "%1 = the folder it is mounted at"))
                                 .arg(cause.other),
                       words(QT_TRANSLATE_NOOP("CRootRefusals", "mount it for writing")));
    case EntryCause::DiskFull:
        return refusal(cause.path,
                       words(QT_TRANSLATE_NOOP3("CRootRefusals", "lies on a disk that is full (%1)",
                                                "%1 = the system's error text"))
                           .arg(qt_error_string(cause.error)),
                       words(QT_TRANSLATE_NOOP("CRootRefusals", "free space on it")));
    case EntryCause::NotFolder:
        return refusal(cause.path,
                       words(QT_TRANSLATE_NOOP3("CRootRefusals", "is %1, not a folder",
                                                "%1 = a plain file, a fifo, ..."))
                           .arg(entryKind(cause.mode)),
                       removal(folderRemedy(cause)));
    // NextRunMakesFile gives a fixed remedy in brackets; any other afterwards gives a bare "remove
    // it".
    case EntryCause::NotPlainFile:
        return notPlainFile(cause.path, cause.mode,
                            cause.afterwards == EntryCause::NextRunMakesFile
                                ? words(QT_TRANSLATE_NOOP("CRootRefusals", "remove it (the next run makes the file)"))
                                : removal(QString()));
    // other holds where the link leads; when it is empty, the sentence names no target.
    case EntryCause::LinkInLayout:
        return refusal(cause.path,
                       cause.other.isEmpty()
                           ? words(QT_TRANSLATE_NOOP("CRootRefusals", "is a symbolic link, and the root's own folders "
                                                                      "are never reached through one"))
                           : words(QT_TRANSLATE_NOOP3("CRootRefusals",
                                                      "is a symbolic link to %1, and the root's own folders are "
                                                      "never reached through one",
                                                      "%1 = where the link leads"))
                                 .arg(cause.other),
                       removal(folderRemedy(cause)));
    case EntryCause::Missing:
        return words(QT_TRANSLATE_NOOP3("CRootRefusals", "%1 does not exist (%2).",
                                        "%1 = a folder; %2 = what becomes of it"))
            .arg(cause.path, folderRemedy(cause));
    case EntryCause::LinkLoop:
        return refusal(cause.path,
                       words(QT_TRANSLATE_NOOP("CRootRefusals", "is a symbolic link that leads round in a loop")),
                       words(QT_TRANSLATE_NOOP("CRootRefusals", "remove it, or name another system root")));
    // component chooses between a single name over the byte limit and a whole path over it; limit
    // is the count in bytes either way.
    case EntryCause::NameTooLong:
        return cause.component
            ? refusal(cause.path,
                      words(QT_TRANSLATE_NOOP("CRootRefusals", "has a name longer than the %1 bytes a name may have"))
                          .arg(cause.limit),
                      words(QT_TRANSLATE_NOOP("CRootRefusals", "name another system root, with shorter names")))
            : refusal(cause.path,
                      words(QT_TRANSLATE_NOOP("CRootRefusals", "is longer than the %1 bytes a path may have"))
                          .arg(cause.limit),
                      words(QT_TRANSLATE_NOOP("CRootRefusals", "name another system root, with a shorter path")));
    case EntryCause::Failed:
        return failed(cause);
    case EntryCause::IniNotFile:
        return iniNotFile(cause);
    // The size is shown in bytes, but the limit in whole MiB by integer division: a limit of
    // 1048576 shows as 1.
    case EntryCause::IniTooLarge:
        return words(QT_TRANSLATE_NOOP3("CRootRefusals",
                                        "%1 holds %2 bytes, more than the %3 MiB an ini file of the system root may "
                                        "hold; remove it, or put a smaller file in its place.",
                                        "%1 = the file; %2 = its size; %3 = the most it may hold"))
            .arg(cause.path)
            .arg(cause.size)
            .arg(cause.limit / (1024 * 1024));
    // limit carries the number of the system folder here, not a count of bytes.
    case EntryCause::NoKnownFolder:
        return words(QT_TRANSLATE_NOOP3("CRootRefusals", "The system keeps no folder %1.",
                                        "%1 = the number of a system folder"))
            .arg(cause.limit);
    }
    // Reached only for a kind value outside the enumerators listed.
    return QString();
}

// A Composer over englishWords, used by every free function that takes no words.
Composer english()
{
    return Composer(&englishWords);
}

} // namespace

// Builds a fresh Composer for each call; a Composer holds only the function pointer.
QString causeText(const EntryCause &cause, RefusalWords words)
{
    return Composer(words).text(cause);
}

QString causeText(const EntryCause &cause)
{
    return english().text(cause);
}

QString refusalText(const QString &path, const QString &wrong, const QString &remedy)
{
    return english().refusal(path, wrong, remedy);
}

QString refusalText(const QString &path, const QString &wrong, const QString &remedy, RefusalWords words)
{
    return Composer(words).refusal(path, wrong, remedy);
}

QString entryKind(mode_t mode)
{
    return english().entryKind(int(mode));
}

QString systemRootProblem()
{
    return causeText(rootNameCause());
}

QString rootMakeProblem(int *error)
{
    return causeText(rootMakeCause(error));
}

QString layoutFolderProblem(const QString &relativePath)
{
    return causeText(layoutFolderCause(relativePath));
}

QString missingRightsText(const QString &path, int needed)
{
    return causeText(rightsCause(path, needed));
}

QString cannotWriteInText(const QString &folder, int error, int needed)
{
    return causeText(writeInCause(folder, error, needed));
}

QString notFolderText(const QString &path, mode_t mode)
{
    return causeText(notFolderCause(path, mode));
}

// The remedy is removal(afterwards), so an empty afterwards gives "remove it" with no brackets.
QString notPlainFileText(const QString &path, mode_t mode, const QString &afterwards)
{
    const Composer composer = english();
    return composer.notPlainFile(path, int(mode), composer.removal(afterwards));
}

// The strerror text is decoded in the local 8-bit encoding and is not passed through any words.
// Only EOPNOTSUPP gets the appended explanation.
QString fileSystemErrorText(int error)
{
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (error == EOPNOTSUPP)
        text += QStringLiteral(" (its file system renames a file only over what stands at the new name, and has no "
                               "hard links; keep the system root on a file system that has either)");
    return text;
}

// Starts from an empty cause that setFolderRemedy fills for path, then words it as folderRemedy
// above does.
QString folderRemedy(const QString &path)
{
    EntryCause cause;
    setFolderRemedy(&cause, path);
    return english().folderRemedy(cause);
}

QString folderRemedy(const QString &path, RefusalWords words)
{
    EntryCause cause;
    setFolderRemedy(&cause, path);
    return Composer(words).folderRemedy(cause);
}

// The same remedy wrapped as "remove it (<remedy>)", or as a bare "remove it" if the words give an
// empty remedy.
QString folderRemoval(const QString &path, RefusalWords words)
{
    EntryCause cause;
    setFolderRemedy(&cause, path);
    const Composer composer(words);
    return composer.removal(composer.folderRemedy(cause));
}

} // namespace platform
