/*
 * Holds one configuration file's bytes as UTF-16LE and walks them two bytes at a time. UnitAt
 * builds each little-endian code unit, and ReadLine gathers units up to a line end into a trimmed
 * QString, skipping blank lines. UnreadLine and ReplaceLine step back to the line just read. All
 * of these share three values: the byte position, the line count and the remembered start of the
 * last returned line. Seek, InsertText and ReplaceLine forget that start, so a later UnreadLine
 * scans backwards for a line end instead.
 */
#include "unicodelinebuffer.h"

namespace {

constexpr quint16 kLineFeed = 0x000A;
constexpr quint16 kCarriageReturn = 0x000D;
constexpr quint16 kByteOrderMark = 0xFEFF;

} // namespace

CUnicodeLineBuffer::CUnicodeLineBuffer() = default;

CUnicodeLineBuffer::CUnicodeLineBuffer(const QByteArray &bytes)
    : m_text(bytes)
{
}

void CUnicodeLineBuffer::Append(const QByteArray &bytes)
{
    m_text.append(bytes);
}

void CUnicodeLineBuffer::Append(const char *bytes, qsizetype count)
{
    if (bytes && count > 0)
        m_text.append(bytes, count);
}

void CUnicodeLineBuffer::Reserve(qsizetype byteCount)
{
    m_text.reserve(byteCount);
}

// A final odd byte reads as a unit whose high byte is 0.
quint16 CUnicodeLineBuffer::UnitAt(qsizetype bytePos) const
{
    // Low byte first, so bytes 41 00 give 0x0041; bytePos must be below Size().
    const auto low = quint16(uchar(m_text.at(bytePos)));
    const quint16 high = bytePos + 1 < m_text.size() ? quint16(uchar(m_text.at(bytePos + 1))) : 0;
    return quint16(low | (high << 8));
}

bool CUnicodeLineBuffer::HasByteOrderMark() const
{
    // The size test keeps UnitAt(0) from reading an empty array.
    return m_text.size() >= 2 && UnitAt(0) == kByteOrderMark;
}

void CUnicodeLineBuffer::Seek(int units)
{
    // Negative counts clamp to 0 and large ones to Size(), so Seek(5) on a 6-byte text lands on
    // byte 6; on an odd-sized text that end is odd.
    const qsizetype target = qMin<qsizetype>(qMax(units, 0) * qsizetype(2), m_text.size());
    m_position = int(target);
    m_lineNumber = 0;
    // Line ends as ReadLine counts them: LF, CR LF, or a lone CR.
    for (qsizetype pos = 0; pos + 1 < target; pos += 2) {
        const quint16 unit = UnitAt(pos);
        if (unit == kLineFeed)
            ++m_lineNumber;
        else if (unit == kCarriageReturn && !(pos + 3 < m_text.size() && UnitAt(pos + 2) == kLineFeed))
            ++m_lineNumber;
    }
    // After a jump the last line is unknown, so UnreadLine has to scan backwards.
    m_lastLineStart = -1;
}

void CUnicodeLineBuffer::SeekToText()
{
    // Unit 1 is byte 2, just behind the bytes FF FE.
    Seek(HasByteOrderMark() ? 1 : 0);
}

bool CUnicodeLineBuffer::IsLineSpace(QChar c)
{
    // Tab to CR (9 to 13), space and U+00A0 are line white space; other Unicode spaces are kept.
    switch (c.unicode()) {
    case 0x0020:
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x00A0:
        return true;
    default:
        return false;
    }
}

QString CUnicodeLineBuffer::TrimLine(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsLineSpace(text.at(begin)))
        ++begin;
    while (end > begin && IsLineSpace(text.at(end - 1)))
        --end;
    // Nothing to trim: the same string comes back, sharing its data instead of copying it.
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

bool CUnicodeLineBuffer::ReadLine(QString &line)
{
    const qsizetype size = m_text.size();
    m_lastLineStart = -1;
    while (m_position < size) {
        const int lineStart = m_position;
        QString collected;
        bool cut = false; // a NUL unit ends the text of its line
        while (m_position < size) {
            const quint16 unit = UnitAt(m_position);
            // Advancing before the tests leaves the position behind the line end when the loop
            // breaks.
            m_position += 2;
            if (unit == kCarriageReturn) {
                // CR LF is one line end; a lone CR ends its line by itself.
                if (m_position + 1 < size && UnitAt(m_position) == kLineFeed)
                    m_position += 2;
                break;
            }
            if (unit == kLineFeed)
                break;
            // Units after a NUL are consumed up to the line end but dropped, so "A", NUL, "B"
            // yields "A".
            if (unit == 0)
                cut = true;
            else if (!cut)
                collected.append(QChar(unit));
        }
        // On an odd-sized text the last step overshoots by one byte; this pulls the position back
        // to the end.
        if (m_position > size)
            m_position = int(size);
        // Blank lines are counted as well, so the number follows the file's lines.
        ++m_lineNumber;

        const QString trimmed = TrimLine(collected);
        if (!trimmed.isEmpty()) {
            line = trimmed;
            // The start of the returned line, which lies behind any blank lines skipped in this
            // call.
            m_lastLineStart = lineStart;
            return true;
        }
    }
    return false;
}

void CUnicodeLineBuffer::UnreadLine()
{
    if (m_position <= 2)
        return;
    if (m_lastLineStart >= 0) {
        m_position = m_lastLineStart;
    } else {
        // Without a remembered start: back before the line end just
        // consumed, then to the nearest line end before it.
        qsizetype pos = (qsizetype(m_position) - 2) & ~qsizetype(1);
        if (pos >= 0 && UnitAt(pos) == kLineFeed)
            pos -= 2;
        if (pos >= 0 && UnitAt(pos) == kCarriageReturn)
            pos -= 2;
        while (pos >= 0 && UnitAt(pos) != kLineFeed && UnitAt(pos) != kCarriageReturn)
            pos -= 2;
        if (pos >= 0)
            m_position = int(pos + 2);
        else
            m_position = HasByteOrderMark() ? 2 : 0;
    }
    // The position is back at the line's start, behind any blank lines, so rereading adds this one
    // back and the count comes out as before.
    if (m_lineNumber > 0)
        --m_lineNumber;
    m_lastLineStart = -1;
}

void CUnicodeLineBuffer::InsertText(const QString &text)
{
    QByteArray bytes;
    // Two bytes per unit, low byte first, the order UnitAt reads.
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    const qsizetype at = qMin<qsizetype>(m_position, m_text.size());
    m_text.insert(at, bytes);
    m_position = int(at + bytes.size());
    // Offsets behind the insertion have moved, so the remembered start no longer holds.
    m_lastLineStart = -1;
}

void CUnicodeLineBuffer::ReplaceLine(const QString &text)
{
    // From the start of the last line, the text up to the next CR or LF is cut and replaced; the
    // line end itself stays.
    UnreadLine();
    const qsizetype size = m_text.size();
    qsizetype end = m_position;
    while (end < size) {
        const quint16 unit = UnitAt(end);
        if (unit == kCarriageReturn || unit == kLineFeed)
            break;
        end += 2;
    }
    // On an odd-sized text the scan can stop one byte past the end.
    if (end > size)
        end = size;
    m_text.remove(m_position, end - m_position);
    InsertText(text);
}
