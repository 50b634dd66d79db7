#include "widgets/marlstylevalues.h"

#include <mutex>
#include <unordered_map>

namespace {

struct RecordKind
{
    int type;
    int version;
};

// Addresses of the live records. One table for all threads: a record lives on
// the stack of the thread that paints, but addresses are unique process-wide.
// Built on first use, so it outlives every record created after it, static
// ones included.
struct RecordTable
{
    std::mutex mutex;
    std::unordered_map<const void *, RecordKind> records;
};

RecordTable &recordTable()
{
    static RecordTable table;
    return table;
}

} // namespace

CMarlStyleRecordMark::CMarlStyleRecordMark(const QStyleOption *record, int type, int version)
    : m_record(record)
{
    enter(type, version);
}

CMarlStyleRecordMark::CMarlStyleRecordMark(const QStyleHintReturn *record, int type, int version)
    : m_record(record)
{
    enter(type, version);
}

void CMarlStyleRecordMark::enter(int type, int version)
{
    RecordTable &table = recordTable();
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.records[m_record] = RecordKind{type, version};
}

CMarlStyleRecordMark::~CMarlStyleRecordMark()
{
    RecordTable &table = recordTable();
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.records.erase(m_record);
}

bool CMarlStyleRecordMark::isRecord(const void *record, int type, int version)
{
    RecordTable &table = recordTable();
    const std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.records.find(record);
    return it != table.records.end() && it->second.type == type && it->second.version == version;
}
