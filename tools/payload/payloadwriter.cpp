/*
 * Builds a 7z archive with libarchive on a Qt output device and appends it to a program image
 * after a marker. CPayloadWriter owns one libarchive write handle from Open until Close. Each Add
 * call writes one entry header through WriteHeader and then that entry's bytes. Every failure goes
 * through Fail, which keeps a message for ErrorString and returns false. PayloadEntryOrder lists a
 * folder's plain files and folders, ranked by entryRank. WritePayloadProgram writes the program
 * bytes and the marker, feeds the ordered entries to a writer, and deletes the half-written output
 * if any step fails. The calls must come in the order Open, adds, Close.
 */
#include "payloadwriter.h"

#include "engine/payloadarchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Compared case-insensitively by entryRank, so "installer/configuration.icf" also ranks first.
const QLatin1String kConfigurationEntry("Installer/Configuration.icf");
// The trailing slash makes startsWith match only names inside the folder: "InstallerData/x" does
// not match and ranks 2.
const QLatin1String kInstallerFolder("Installer/");

// libarchive's write callback; clientData is the device handed to archive_write_open2. A short
// device write returns -1, so libarchive reports an error instead of going on with bytes missing
// from the stream.
la_ssize_t writeToDevice(archive *, void *clientData, const void *buffer, size_t length)
{
    auto *device = static_cast<QIODevice *>(clientData);
    const qint64 written = device->write(static_cast<const char *>(buffer), qint64(length));
    return written == qint64(length) ? la_ssize_t(written) : -1;
}

// Sort key that puts the configuration first and the rest of Installer/
// before the packages.
int entryRank(const QString &name)
{
    // Worked ranks: "Installer/Configuration.icf" gives 0, "Installer/Pages/a.ui" and the bare
    // folder "Installer" give 1, "Packages/core.7z" gives 2.
    if (name.compare(kConfigurationEntry, Qt::CaseInsensitive) == 0)
        return 0;
    if (name.startsWith(kInstallerFolder, Qt::CaseInsensitive)
        || name.compare(QLatin1String("Installer"), Qt::CaseInsensitive) == 0)
        return 1;
    return 2;
}

} // namespace

CPayloadWriter::CPayloadWriter(Compression compression)
    : m_compression(compression)
{
}

// m_archive is non-null from the first Open until Close, even when a setup step inside Open
// failed. archive_write_fail marks the handle failed, so freeing it does not flush a partial
// archive into the device.
CPayloadWriter::~CPayloadWriter()
{
    if (m_archive) {
        // Abandoned half-way: free without writing the rest to the device.
        archive_write_fail(m_archive);
        archive_write_free(m_archive);
    }
}

// Always returns false, so callers can write "return Fail(...)". Each call replaces the previous
// message. When a handle exists, libarchive's last error text is appended after ": ".
bool CPayloadWriter::Fail(const QString &what)
{
    m_error = what;
    if (m_archive) {
        const char *detail = archive_error_string(m_archive);
        if (detail)
            m_error += QStringLiteral(": ") + QString::fromUtf8(detail);
    }
    return false;
}

// A second Open while a handle exists fails and leaves the current archive alone. A handle whose
// setup failed also stays in m_archive, so a retry fails the same way until the writer is
// destroyed.
bool CPayloadWriter::Open(QIODevice *out)
{
    if (m_archive)
        return Fail(QStringLiteral("archive already open"));
    m_out = out;
    m_archive = archive_write_new();
    if (!m_archive)
        return Fail(QStringLiteral("out of memory"));
    // Any value other than Lzma selects libarchive's "copy" method, which stores the bytes
    // uncompressed.
    const char *method = m_compression == Compression::Lzma ? "lzma1" : "copy";
    // Setting bytes_in_last_block to 1 turns off libarchive's padding of the final block. The
    // archive then ends exactly at its last byte instead of being rounded up to a full block.
    if (archive_write_set_format_7zip(m_archive) != ARCHIVE_OK
        || archive_write_set_format_option(m_archive, "7zip", "compression", method) != ARCHIVE_OK
        || archive_write_set_bytes_in_last_block(m_archive, 1) != ARCHIVE_OK)
        return Fail(QStringLiteral("cannot set up the 7z writer"));
    // No open or close callbacks are given: writes start at the device's current position, and the
    // caller keeps the device open and closes it.
    if (archive_write_open2(m_archive, out, nullptr, writeToDevice, nullptr, nullptr) != ARCHIVE_OK)
        return Fail(QStringLiteral("cannot start the archive"));
    return true;
}

// The entry is temporary and is freed whether or not the header write succeeds. Only the 0777 bits
// are stored, so for example a mode of 0104755 becomes 0755. A directory always gets size 0. An
// mtime of 0 or less leaves the entry's time unset.
bool CPayloadWriter::WriteHeader(const QString &name, bool directory, qint64 size, qint64 mtime, int permissions)
{
    if (!m_archive)
        return Fail(QStringLiteral("archive not open"));
    archive_entry *entry = archive_entry_new();
    const QByteArray utf8 = name.toUtf8();
    archive_entry_set_pathname_utf8(entry, utf8.constData());
    archive_entry_set_filetype(entry, directory ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, mode_t(permissions & 0777));
    archive_entry_set_size(entry, directory ? 0 : size);
    if (mtime > 0)
        archive_entry_set_mtime(entry, time_t(mtime), 0);
    const int r = archive_write_header(m_archive, entry);
    archive_entry_free(entry);
    // Only ARCHIVE_OK counts as success; a warning result such as ARCHIVE_WARN fails too.
    return r == ARCHIVE_OK || Fail(QStringLiteral("cannot add %1").arg(name));
}

bool CPayloadWriter::AddDirectory(const QString &name)
{
    // Folders are always stored as 0755 with no time, whatever their mode on disk.
    return WriteHeader(name, true, 0, 0, 0755);
}

bool CPayloadWriter::AddFile(const QString &name, const QByteArray &data, int permissions)
{
    // The header announces data.size() bytes before they are written, so the write below must
    // supply exactly that many.
    if (!WriteHeader(name, false, data.size(), 0, permissions))
        return false;
    // Empty data skips the write call altogether. Otherwise a return value other than the full
    // length fails.
    if (!data.isEmpty()
        && archive_write_data(m_archive, data.constData(), size_t(data.size())) != data.size())
        return Fail(QStringLiteral("cannot write %1").arg(name));
    return true;
}

// The header takes file.size() from when the file was opened. The data then streams in 1 MiB
// chunks, and the byte total is checked against the file's size at the end.
bool CPayloadWriter::AddFileFromDisk(const QString &name, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1").arg(path));
    const QFileInfo info(file);
    // fstat on the open handle supplies the mode bits of the very file being read, which QFileInfo
    // does not give as a raw mode.
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0)
        return Fail(QStringLiteral("cannot read %1").arg(path));
    if (!WriteHeader(name, false, file.size(), info.lastModified().toSecsSinceEpoch(), int(st.st_mode & 0777)))
        return false;
    // Left uninitialised because only the first got bytes of each read are ever passed on.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return Fail(QStringLiteral("cannot read %1").arg(path));
        if (got == 0)
            break;
        // A partial write by libarchive is treated as a failure, just as in AddFile.
        if (archive_write_data(m_archive, chunk.constData(), size_t(got)) != got)
            return Fail(QStringLiteral("cannot write %1").arg(name));
        total += got;
    }
    // A count that differs from the size QFileInfo reports means the entry's data no longer
    // matches what its header announced.
    if (total != info.size())
        return Fail(QStringLiteral("%1 changed while it was read").arg(path));
    return true;
}

// Close runs archive_write_close, which writes the archive's header. The handle is then freed and
// cleared even if closing failed, so the destructor does not free it a second time and Open can be
// called again.
bool CPayloadWriter::Close()
{
    if (!m_archive)
        return Fail(QStringLiteral("archive not open"));
    const int r = archive_write_close(m_archive);
    archive_write_free(m_archive);
    m_archive = nullptr;
    if (r != ARCHIVE_OK)
        return Fail(QStringLiteral("cannot finish the archive"));
    return true;
}

// Names are taken relative to the folder's absolute path, so a file at
// <folder>/Installer/Configuration.icf becomes "Installer/Configuration.icf". Hidden and system
// entries are listed as well; "." and ".." are not.
QStringList PayloadEntryOrder(const QString &folder, QStringList *skipped)
{
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QStringList names;
    QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = root.relativeFilePath(path);
        // A link could pull in anything on the build machine; the payload
        // holds plain files and folders only.
        if (info.isSymLink() || (!info.isFile() && !info.isDir())) {
            if (skipped)
                skipped->append(name);
            continue;
        }
        names.append(name);
    }
    // Sorting is by rank first and then by QString's case-sensitive order. Within a rank a folder
    // comes before its contents ("Installer" before "Installer/a"). Across ranks,
    // "Installer/Configuration.icf" (rank 0) comes before its own folder entry "Installer" (rank
    // 1).
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int rankA = entryRank(a);
        const int rankB = entryRank(b);
        return rankA != rankB ? rankA < rankB : a < b;
    });
    return names;
}

// The fail lambda stores the text only when error is non-null and always returns false. The
// program is read whole into memory before any output is created.
bool WritePayloadProgram(const QString &program, const QString &folder, const QString &output,
                         CPayloadWriter::Compression compression, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("%1 is no folder").arg(folder));
    QFile source(program);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(program));
    // The marker test below looks at the whole image, so the program is read in full rather than
    // in chunks.
    const QByteArray image = source.readAll();
    const QByteArray marker = PackerMarker();
    // The reader takes the first marker as the payload's start.
    if (image.contains(marker))
        return fail(QStringLiteral("%1 already contains the payload marker").arg(program));

    QStringList skipped;
    const QStringList names = PayloadEntryOrder(folder, &skipped);
    // Left-out entries only produce warnings; the payload is still written without them.
    for (const QString &name : std::as_const(skipped))
        qWarning("makepayload: left out %s (not a plain file or folder)", qPrintable(name));

    QFile out(output);
    // Truncate discards any earlier contents of output.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write %1").arg(output));
    if (out.write(image) != image.size() || out.write(marker) != marker.size())
        return fail(QStringLiteral("cannot write %1").arg(output));

    CPayloadWriter writer(compression);
    // Once ok turns false the loop stops, and Close is skipped because of the short-circuit "&&".
    // The writer's destructor then fails and frees the handle at the end of the scope.
    bool ok = writer.Open(&out);
    const QDir root(QFileInfo(folder).absoluteFilePath());
    for (const QString &name : names) {
        if (!ok)
            break;
        const QString path = root.filePath(name);
        // Directories get an entry of their own. Everything else in the list is a regular file,
        // because PayloadEntryOrder has already dropped links and special files.
        ok = QFileInfo(path).isDir() ? writer.AddDirectory(name) : writer.AddFileFromDisk(name, path);
    }
    ok = ok && writer.Close();
    // A failed archive leaves no partial program behind: the output is closed and deleted before
    // the writer's message is returned.
    if (!ok) {
        out.close();
        out.remove();
        return fail(writer.ErrorString());
    }
    // The flush comes before success is reported, so a device error on the last buffered bytes
    // still counts as a failure.
    if (!out.flush())
        return fail(QStringLiteral("cannot write %1").arg(output));
    out.close();
    // The result is a program: keep the source's permissions (execute bits).
    out.setPermissions(source.permissions());
    return true;
}
