/*
 * Reads a connected database's page, write, sweep, dialect and on-disk structure figures with a
 * single info call, and leaves the decoding of the reply to readDatabaseInfo.
 */
#include "ib/DatabaseInfo.h"

#include <ibase.h>

#include <QByteArray>

#include "ib/Client.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Replies.h"

namespace ib {

DatabaseInfo DatabaseInfo::read(Database& database) {
    if (!database.connected()) throw Error(QStringLiteral("O banco de dados não está conectado."));
    const char items[] = {
        isc_info_page_size,      isc_info_allocation,        isc_info_forced_writes,
        isc_info_sweep_interval, isc_info_db_read_only,      isc_info_db_sql_dialect,
        isc_info_ods_version,    isc_info_ods_minor_version, isc_info_end};
    // The call takes the length as a short, so this size must stay below 32768.
    QByteArray buffer(1024, '\0');
    const Api& a = api();
    Status status;
    a.isc_database_info(&status, database.handle(), sizeof items, items,
                        static_cast<short>(buffer.size()), buffer.data());
    status.check();
    return readDatabaseInfo(buffer);
}

}  // namespace ib
