#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

// Checks the header of a 7z archive before the decoder is given it: every
// count, size and offset the header declares must fit the bytes that are
// really there, and the streams must agree with each other. A damaged or
// hostile header can otherwise make a decoder loop without end (a stream
// that runs past its folder's packed data) or allocate far more memory
// than the archive could ever fill (a count of millions of entries in a
// few hundred bytes).
//
// What is checked:
// - the start header: signature, checksum, and a header that lies inside
//   the archive, with its checksum;
// - a compressed header (Copy, LZMA or LZMA2) is decoded here, into memory
//   that grows only with the bytes that really come out, and checked in
//   turn;
// - the packed streams lie between the start header and the header;
// - every count (packed streams, folders, coders, streams, entries) is no
//   larger than the header bytes that would have to describe it;
// - each folder's sub-streams add up to exactly the folder's size, a folder
//   that only copies unpacks to exactly its packed size, and an LZMA
//   dictionary is no larger than the data it serves needs;
// - the entries with data match the sub-streams one to one, and an entry
//   stored as a symbolic link holds no more than a link target can be.
//
// data points at the archive's signature; available counts the bytes from
// there to the end of the file. Returns true when the header passes;
// reason (when given) then stays untouched, else it receives a short
// description of what failed.
bool CheckPayloadHeader(const uchar *data, std::size_t available, QString *reason = nullptr);
