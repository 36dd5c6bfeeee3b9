#include "ib/DatabaseInfo.h"

#include <ibase.h>

#include <QByteArray>

#include "ib/Client.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/InfoReply.h"

namespace ib {

DatabaseInfo DatabaseInfo::read(Database& database) {
    if (!database.connected()) throw Error(QStringLiteral("O banco de dados não está conectado."));
    const char items[] = {
        isc_info_page_size,      isc_info_allocation,        isc_info_forced_writes,
        isc_info_sweep_interval, isc_info_db_read_only,      isc_info_db_sql_dialect,
        isc_info_ods_version,    isc_info_ods_minor_version, isc_info_end};
    QByteArray buffer(1024, '\0');
    const Api& a = api();
    Status status;
    a.isc_database_info(&status, database.handle(), sizeof items, items,
                        static_cast<short>(buffer.size()), buffer.data());
    status.check();
    DatabaseInfo info;
    InfoReader reader(buffer);
    for (InfoItem item; reader.next(item);) {
        const long long value = item.integer();
        switch (item.tag) {
            case isc_info_page_size:
                info.pageSize = value;
                break;
            case isc_info_allocation:
                info.pagesAllocated = value;
                break;
            case isc_info_forced_writes:
                info.forcedWrites = value != 0;
                break;
            case isc_info_sweep_interval:
                info.sweepInterval = value;
                break;
            case isc_info_db_read_only:
                info.readOnly = value != 0;
                break;
            case isc_info_db_sql_dialect:
                info.sqlDialect = static_cast<int>(value);
                break;
            case isc_info_ods_version:
                info.odsMajor = static_cast<int>(value);
                break;
            case isc_info_ods_minor_version:
                info.odsMinor = static_cast<int>(value);
                break;
            default:
                break;
        }
    }
    return info;
}

}  // namespace ib
