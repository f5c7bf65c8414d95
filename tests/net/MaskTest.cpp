// MaskSecretsForLog: secrets never reach the log in the clear.
#include <gtest/gtest.h>

#include "net/NetRequest.h"

using Quillon::ORB::VERDAN::Net::MaskSecretsForLog;

namespace {

// name titles the test instance, in is the masking input and out is the expected result.
struct MaskCase {
  const char* name;
  std::string in;
  std::string out;
};

// Lets gtest print a failing case by its name alone.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, Masks) { EXPECT_EQ(MaskSecretsForLog(GetParam().in), GetParam().out); }

const MaskCase kCases[] = {
    {"LogonBody",
     "{\"logontype\":1,\"user\":\"alice\",\"password\":\"0c9669ec677a29edba9daea8a68227df\",\"os\":\"PC\","
     "\"identifiy\":\"00-11\",\"ip\":\"10.0.0.1\"}",
     "{\"logontype\":1,\"user\":\"alice\",\"password\":\"***\",\"os\":\"PC\",\"identifiy\":\"00-11\",\"ip\":\"10.0.0."
     "1\"}"},
    {"UnescapedQuoteInUser", "{\"logontype\":0,\"user\":\"al\"ice\",\"password\":\"pa\"ss,word\",\"os\":\"PC\"}",
     "{\"logontype\":0,\"user\":\"al\"ice\",\"password\":\"***\",\"os\":\"PC\"}"},
    {"LogonReply",
     "{\"code\":0,\"userid\":\"u1\",\"session\":\"tok-123\",\"northsea\":{\"user\":\"ns\",\"password\":\"nspw\"},"
     "\"group\":\"g\"}",
     "{\"code\":0,\"userid\":\"u1\",\"session\":\"***\",\"northsea\":\"***\",\"group\":\"g\"}"},
    {"SpacesAndCase", "{ \"PassWord\" : \"x\" , \"Token\":12345 }", "{ \"PassWord\" : \"***\" , \"Token\":\"***\" }"},
    {"NestedArrayValue", "{\"secrets\":[\"a\",\"b\"],\"k\":1}", "{\"secrets\":\"***\",\"k\":1}"},
    {"ValuesNamedLikeSecretsStay", "{\"kind\":\"password\",\"x\":\"session\"}",
     "{\"kind\":\"password\",\"x\":\"session\"}"},
    {"EscapedName", "{\"\\u0073ession\":\"s-123\",\"k\":1}", "{\"\\u0073ession\":\"***\",\"k\":1}"},
    {"EscapedUpperHexName", "{\"pass\\u0057ord\":\"pw\"}", "{\"pass\\u0057ord\":\"***\"}"},
    {"EscapedQuoteInName", "{\"a\\\"token\":\"t\"}", "{\"a\\\"token\":\"***\"}"},
    {"NotJson", "plain text without members", "plain text without members"},
    {"UnterminatedSecret", "{\"password\":\"abc", "{\"password\":\"***\""},
    {"Empty", "", ""},
};

// Names each generated test after its case.
INSTANTIATE_TEST_SUITE_P(Cases, MaskTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MaskCase>& i) { return std::string(i.param.name); });

}  // namespace
