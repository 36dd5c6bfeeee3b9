// The database info reply: any bytes give some DatabaseInfo, and the values of
// a reply cut after its last whole item are the values of the whole reply.
#include <ibase.h>

#include "Fuzz.h"
#include "ib/Replies.h"

namespace {
bool iguais(const ib::DatabaseInfo& a, const ib::DatabaseInfo& b) {
    return a.pageSize == b.pageSize && a.pagesAllocated == b.pagesAllocated &&
           a.forcedWrites == b.forcedWrites && a.sweepInterval == b.sweepInterval &&
           a.readOnly == b.readOnly && a.sqlDialect == b.sqlDialect && a.odsMajor == b.odsMajor &&
           a.odsMinor == b.odsMinor;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArrayView reply(dados, static_cast<qsizetype>(tamanho));
    const ib::DatabaseInfo info = ib::readDatabaseInfo(reply);
    ib::InfoReader reader(reply);
    qsizetype lido = 0;
    for (ib::InfoItem item; reader.next(item);)
        lido = item.data.data() + item.data.size() - reply.data();
    EXIGIR(iguais(info, ib::readDatabaseInfo(reply.first(lido))));
    return 0;
}
