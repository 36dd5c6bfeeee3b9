// The loader of the client library, on the system's Firebird client and on stub
// libraries built by the tests: one with InterBase 6's entry points only, one
// without its service calls.
#include <gtest/gtest.h>

#include "ib/Client.h"
#include "ib/Error.h"

namespace {

TEST(ClientLibrary, StateFollowsTheEntryPointsTheFileHas) {
    // The program's own copy stays loaded, so the one below is not the last to close it.
    ASSERT_EQ(ib::Client::state(), ib::ClientState::Loaded);
    struct Case {
        const char* file;
        ib::ClientState state;
        const char* errorHas;
        QStringList missingOptional;
    } cases[] = {
        {"libfbclient.so.2", ib::ClientState::Loaded, "", {}},
        {VANDREL_STUB_IB6,
         ib::ClientState::Loaded,
         "",
         {"fb_interpret", "fb_sqlstate", "fb_cancel_operation", "isc_get_client_version"}},
        {VANDREL_STUB_IB5,
         ib::ClientState::TooOld,
         "isc_service_attach, isc_service_detach, isc_service_start, isc_service_query",
         {}},
        {"/nonexistent/libgds.so", ib::ClientState::NotInstalled, "libgds.so", {}},
    };
    for (const Case& c : cases) {
        const ib::ClientLibrary library(QString::fromUtf8(c.file));
        EXPECT_EQ(library.state(), c.state) << c.file << ": " << library.error().toStdString();
        EXPECT_TRUE(library.error().contains(QString::fromUtf8(c.errorHas)))
            << library.error().toStdString();
        EXPECT_EQ(library.error().isEmpty(), c.state == ib::ClientState::Loaded) << c.file;
        if (c.state == ib::ClientState::Loaded) {
            EXPECT_EQ(library.missingOptional(), c.missingOptional) << c.file;
        }
    }
}

TEST(ClientLibrary, WithoutFirebirdsInterpreterMessagesComeFromInterBases) {
    const ib::ClientLibrary library(QStringLiteral(VANDREL_STUB_IB6));
    ASSERT_EQ(library.state(), ib::ClientState::Loaded) << library.error().toStdString();
    ib::Status status;
    isc_db_handle db = 0;
    library.api().isc_attach_database(&status, 0, "x", &db, 0, nullptr);
    ASSERT_TRUE(status.failed());
    const ib::Error error = ib::Error::fromStatus(library.api(), status.vector);
    EXPECT_EQ(error.message(), QStringLiteral("stub client: error %1").arg(isc_unavailable));
    EXPECT_EQ(error.gdsCode(), isc_unavailable);
    EXPECT_EQ(error.sqlCode(), -902);
    EXPECT_TRUE(error.sqlState().isEmpty());
    // The caller's status vector is left as it was.
    EXPECT_EQ(status.vector[1], isc_unavailable);
}

}  // namespace
