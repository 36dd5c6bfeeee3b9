// The statement info replies: the shape a prepare reads, the plan and the
// record counts, on any bytes. A plan is never longer than its reply, the
// counts of a reply with no records group are all 0, and counts that are not
// negative add up to no less than each.
#include <ibase.h>

#include "Fuzz.h"
#include "ib/Replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArrayView reply(dados, static_cast<qsizetype>(tamanho));
    const ib::StatementShape shape = ib::readStatementShape(reply);
    if (!reply.contains(char(isc_info_sql_stmt_type))) EXIGIR(shape.type == 0);
    if (!reply.contains(char(isc_info_sql_num_variables)))
        EXIGIR(shape.outputs == -1 && shape.inputs == -1);
    (void)ib::replyTooSmall(reply);

    const QString plano = ib::readPlan(reply);
    EXIGIR(plano.size() <= reply.size());

    const ib::RecordCounts c = ib::readRecordCounts(reply);
    if (!reply.contains(char(isc_info_sql_records)))
        EXIGIR(c.selected == 0 && c.inserted == 0 && c.updated == 0 && c.deleted == 0);
    // What rowsAffected gives for a changing statement; UBSan sees any overflow.
    const long long soma = ib::changedRows(c);
    if (c.inserted >= 0 && c.updated >= 0 && c.deleted >= 0)
        EXIGIR(soma >= c.inserted && soma >= c.updated && soma >= c.deleted);
    return 0;
}
