// A client library that has InterBase 6's entry points and none of Firebird's
// additions, for the loader's tests. Every call fails with "unavailable";
// isc_interprete tells which error it was given. Built without the service
// calls it stands for a library older than InterBase 6.
#include <ibase.h>

#include <cstdio>

namespace {
// Writes a status vector with one error: the tag isc_arg_gds, the code, then the terminator. The
// caller's array must have room for at least three elements. The code is also the return value, so
// a caller may test either the result or status[1]; both are nonzero.
ISC_STATUS fail(ISC_STATUS* status) {
    status[0] = isc_arg_gds;
    status[1] = isc_unavailable;
    // The terminator is what ends a loop over isc_interprete: after the first message the cursor
    // rests on this element, which is not isc_arg_gds.
    status[2] = isc_arg_end;
    return status[1];
}
}  // namespace

extern "C" {

// Parameters stay unnamed because no argument but the status vector is read. Their types must
// still agree with the declarations in ibase.h, since C linkage leaves no room for overloads. The
// database handle is not written, so one that was zero before the call is zero after it.
ISC_STATUS isc_attach_database(ISC_STATUS* s, short, const ISC_SCHAR*, isc_db_handle*, short,
                               const ISC_SCHAR*) {
    return fail(s);
}
// A handle passed here keeps its value, where a successful detach would set it to zero.
ISC_STATUS isc_detach_database(ISC_STATUS* s, isc_db_handle*) {
    return fail(s);
}
ISC_STATUS isc_drop_database(ISC_STATUS* s, isc_db_handle*) {
    return fail(s);
}
// The result buffer is left as it was, so a caller must check the status before it parses any
// items.
ISC_STATUS isc_database_info(ISC_STATUS* s, isc_db_handle*, short, const ISC_SCHAR*, short,
                             ISC_SCHAR*) {
    return fail(s);
}
ISC_STATUS isc_start_multiple(ISC_STATUS* s, isc_tr_handle*, short, void*) {
    return fail(s);
}
ISC_STATUS isc_commit_transaction(ISC_STATUS* s, isc_tr_handle*) {
    return fail(s);
}
ISC_STATUS isc_rollback_transaction(ISC_STATUS* s, isc_tr_handle*) {
    return fail(s);
}
ISC_STATUS isc_commit_retaining(ISC_STATUS* s, isc_tr_handle*) {
    return fail(s);
}
ISC_STATUS isc_rollback_retaining(ISC_STATUS* s, isc_tr_handle*) {
    return fail(s);
}
ISC_STATUS isc_dsql_allocate_statement(ISC_STATUS* s, isc_db_handle*, isc_stmt_handle*) {
    return fail(s);
}
ISC_STATUS isc_dsql_prepare(ISC_STATUS* s, isc_tr_handle*, isc_stmt_handle*, unsigned short,
                            const ISC_SCHAR*, unsigned short, XSQLDA*) {
    return fail(s);
}
ISC_STATUS isc_dsql_describe(ISC_STATUS* s, isc_stmt_handle*, unsigned short, XSQLDA*) {
    return fail(s);
}
ISC_STATUS isc_dsql_describe_bind(ISC_STATUS* s, isc_stmt_handle*, unsigned short, XSQLDA*) {
    return fail(s);
}
ISC_STATUS isc_dsql_execute(ISC_STATUS* s, isc_tr_handle*, isc_stmt_handle*, unsigned short,
                            const XSQLDA*) {
    return fail(s);
}
ISC_STATUS isc_dsql_execute2(ISC_STATUS* s, isc_tr_handle*, isc_stmt_handle*, unsigned short,
                             const XSQLDA*, const XSQLDA*) {
    return fail(s);
}
ISC_STATUS isc_dsql_execute_immediate(ISC_STATUS* s, isc_db_handle*, isc_tr_handle*, unsigned short,
                                      const ISC_SCHAR*, unsigned short, const XSQLDA*) {
    return fail(s);
}
// The result is an error code and not 100, the value that marks the end of the rows, so a fetch
// loop sees a failure and not an empty result.
ISC_STATUS isc_dsql_fetch(ISC_STATUS* s, isc_stmt_handle*, unsigned short, const XSQLDA*) {
    return fail(s);
}
ISC_STATUS isc_dsql_free_statement(ISC_STATUS* s, isc_stmt_handle*, unsigned short) {
    return fail(s);
}
ISC_STATUS isc_dsql_sql_info(ISC_STATUS* s, isc_stmt_handle*, short, const ISC_SCHAR*, short,
                             ISC_SCHAR*) {
    return fail(s);
}
ISC_STATUS isc_open_blob2(ISC_STATUS* s, isc_db_handle*, isc_tr_handle*, isc_blob_handle*,
                          ISC_QUAD*, ISC_USHORT, const ISC_UCHAR*) {
    return fail(s);
}
ISC_STATUS isc_create_blob2(ISC_STATUS* s, isc_db_handle*, isc_tr_handle*, isc_blob_handle*,
                            ISC_QUAD*, short, const ISC_SCHAR*) {
    return fail(s);
}
// Neither isc_segment nor isc_segstr_eof is returned, so a reading loop can't take this for a
// partial segment or the end of the blob. The length is not set.
ISC_STATUS isc_get_segment(ISC_STATUS* s, isc_blob_handle*, unsigned short*, unsigned short,
                           ISC_SCHAR*) {
    return fail(s);
}
ISC_STATUS isc_put_segment(ISC_STATUS* s, isc_blob_handle*, unsigned short, const ISC_SCHAR*) {
    return fail(s);
}
ISC_STATUS isc_close_blob(ISC_STATUS* s, isc_blob_handle*) {
    return fail(s);
}
ISC_STATUS isc_cancel_blob(ISC_STATUS* s, isc_blob_handle*) {
    return fail(s);
}
#ifndef STUB_WITHOUT_SERVICES
// With STUB_WITHOUT_SERVICES defined these service functions are not in the library at all:
// looking one up by name finds nothing, which differs from finding a function that fails.
ISC_STATUS isc_service_attach(ISC_STATUS* s, unsigned short, const ISC_SCHAR*, isc_svc_handle*,
                              unsigned short, const ISC_SCHAR*) {
    return fail(s);
}
ISC_STATUS isc_service_detach(ISC_STATUS* s, isc_svc_handle*) {
    return fail(s);
}
ISC_STATUS isc_service_start(ISC_STATUS* s, isc_svc_handle*, isc_resv_handle*, unsigned short,
                             const ISC_SCHAR*) {
    return fail(s);
}
ISC_STATUS isc_service_query(ISC_STATUS* s, isc_svc_handle*, isc_resv_handle*, unsigned short,
                             const ISC_SCHAR*, unsigned short, const ISC_SCHAR*, unsigned short,
                             ISC_SCHAR*) {
    return fail(s);
}
#endif
// The vector is ignored, so the SQL code is the same negative number even for a vector that holds
// no error.
ISC_LONG isc_sqlcode(const ISC_STATUS*) {
    return -902;
}

// One line per error code, then the end.
ISC_LONG isc_interprete(ISC_SCHAR* buffer, ISC_STATUS** status) {
    ISC_STATUS* at = *status;
    // Zero means there is no further message. It is returned for the terminator and for a vector
    // whose code is 0, which stands for success; buffer and cursor are then untouched.
    if (at[0] != isc_arg_gds || at[1] == 0) return 0;
    // The caller's buffer must hold 512 bytes, as that is the limit given to snprintf.
    const int n = std::snprintf(buffer, 512, "stub client: error %ld", static_cast<long>(at[1]));
    *status = at + 2;
    // The length excludes the closing zero. For a vector from fail(), the first call returns the
    // text and moves the cursor from element 0 to 2; the second finds isc_arg_end and returns 0.
    return n;
}

}  // extern "C"
