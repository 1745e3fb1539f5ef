#include <gtest/gtest.h>

#include "platform/Physics.h"
#include "support/TestSupport.h"

TEST(Smoke, Builds) {}
