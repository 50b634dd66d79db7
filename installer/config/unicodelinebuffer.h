#pragma once

#include <QByteArray>
#include <QString>

// The in-memory text of one configuration file (UTF-16LE, normally led by a
// byte-order mark) with a reading position. Readers take it line by line;
// the configuration rewriter edits it in place and writes Data() back.
//
// Positions are byte offsets and stay even in normal use. Lines end at LF;
// a CR also ends a line and takes the unit after it along (CR LF files).
// Lines come back trimmed, and lines that are empty after trimming are
// skipped but still counted.
class CUnicodeLineBuffer
{
public:
    CUnicodeLineBuffer();
    // Shares the bytes (copy-on-write); position 0, line number 0.
    explicit CUnicodeLineBuffer(const QByteArray &bytes);

    // Appends raw bytes at the end of the text; the position stays.
    void Append(const QByteArray &bytes);
    void Append(const char *bytes, qsizetype count);
    void Reserve(qsizetype byteCount);

    // The raw bytes, byte-order mark included.
    const QByteArray &Data() const { return m_text; }
    qsizetype Size() const { return m_text.size(); }
    int Position() const { return m_position; }
    bool AtEnd() const { return m_position >= m_text.size(); }

    // True when the first unit is U+FEFF (bytes FF FE).
    bool HasByteOrderMark() const;

    // Moves to code unit n (at most the end of the text) and recounts the
    // line number as the number of LF units before the new position.
    void Seek(int units);
    // Moves to the first character of the text: behind the byte-order mark
    // when there is one, else to the very start. Readers begin here.
    void SeekToText();

    // Reads the next line that is not empty after trimming; false at the
    // end of the text (line is then left unchanged).
    bool ReadLine(QString &line);
    // Moves back to the start of the line last returned by ReadLine.
    void UnreadLine();
    // Lines consumed since the start: 1 after reading the first line.
    int GetLineNumber() const { return m_lineNumber; }

    // Inserts the text as UTF-16LE at the position, which moves behind it.
    // No line end is added.
    void InsertText(const QString &text);
    // Replaces the line last returned by ReadLine, keeping its line end.
    // The position is left behind the new text, on that line end.
    void ReplaceLine(const QString &text);

    // Removes blanks, tabs, LF, VT, FF, CR and no-break spaces from both
    // ends: the white space of a configuration line.
    static QString TrimLine(const QString &text);
    static bool IsLineSpace(QChar c);

private:
    quint16 UnitAt(qsizetype bytePos) const;

    QByteArray m_text;
    int m_position = 0;
    int m_lineNumber = 0;
    // Byte offset where the line last returned by ReadLine starts; -1 once
    // a seek or an edit makes it unknown.
    int m_lastLineStart = -1;
};
