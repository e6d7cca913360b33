// The Windows-side tests: one program, one Wine start, real windows on the
// display. The application object is prepared once, as the program's entry does.
#include <gtest/gtest.h>

#include "forms/application.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    forms::Application.Initialize();
    forms::Application.SetTitle("Orvane - Varnel");
    return RUN_ALL_TESTS();
}
