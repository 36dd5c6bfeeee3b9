// Every test program runs inside the program's own application class on the
// offscreen platform, so window tests and plain tests share one entry point and
// an exception escaping an event handler ends in the general error box.
#include <gtest/gtest.h>

#include "platform/Aplicacao.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Aplicacao app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
