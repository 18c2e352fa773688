// Links of the application's own scheme and how one hand-off of them is queued and limited.
#include <gtest/gtest.h>

#include "model/launch_link_queue.hpp"
#include "model/launch_request.hpp"

namespace quenlith {
namespace {

constexpr const char* kGroup = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

TEST(LaunchRequest, ParsesOnlyTheTwoExactLinkForms) {
    const auto website = [](const char* url) { return std::optional(LaunchRequest::website(url)); };
    const auto group = std::optional(LaunchRequest::workspace(*Uuid::parse(kGroup)));
    ASSERT_EQ(group->id, Uuid::parse(kGroup)) << "the expected request itself carries the id";
    const std::optional<LaunchRequest> none;
    const std::vector<std::pair<std::string, std::optional<LaunchRequest>>> cases = {
        {"quenlith://open?url=https%3A%2F%2Fexample.com%2Fa%3Fq%3D1", website("https://example.com/a?q=1")},
        {"QUENLITH://open/?url=http%3A%2F%2F127.0.0.1%3A8080%2Fa%3Fq%3D1", website("http://127.0.0.1:8080/a?q=1")},
        {"QuEnLiTh://open?url=https://example.com/x+y", website("https://example.com/x+y")},
        {"quenlith://open?url=%20https%3A%2F%2Fexample.com%20", website("https://example.com")},
        {std::string("quenlith://workspace?id=") + kGroup, group},
        {"quenlith://workspace/?id=e621e1f8-c36c-495a-93fc-0c247a3e6e5f", group},
        // Host, item name and value as the forms require them.
        {"quenlith://Open?url=https%3A%2F%2Fexample.com", none},
        {"quenlith://open?URL=https%3A%2F%2Fexample.com", none}, {"quenlith://open?url=example.com", none},
        {"quenlith://open?url=ftp%3A%2F%2Fexample.com", none}, {"quenlith://open", none},
        {"quenlith://open?url=https%3A%2F%2Fa.com&x=1", none},
        {"quenlith://open?url=https://a.com/?q=1&p=2", none},
        {"quenlith://open?url=https%3A%2F%2Fa.com%00", none},
        {"quenlith://open/x?url=https%3A%2F%2Fa.com", none},
        {"quenlith://user:secret@open?url=https%3A%2F%2Fa.com", none},
        {"quenlith:open?url=https%3A%2F%2Fa.com", none}, {"quenlith:///?url=https%3A%2F%2Fa.com", none},
        {"quenlithx://open?url=https%3A%2F%2Fa.com", none}, {"quenlith://workspace?id=not-a-uuid", none},
        {"quenlith://workspace", none},
        {"quenlith://workspace?ID=E621E1F8-C36C-495A-93FC-0C247A3E6E5F", none},
        {"quenlith://Workspace?id=E621E1F8-C36C-495A-93FC-0C247A3E6E5F", none},
    };
    for (const auto& [link, expected] : cases) EXPECT_EQ(LaunchRequest::parse(link), expected) << link;
}

std::vector<std::string> links(int first, int count) {
    std::vector<std::string> result;
    for (int i = first; i < first + count; ++i) result.push_back("quenlith://" + std::to_string(i));
    return result;
}

TEST(LaunchLinkQueue, QueuesUntilLaunchAndUsesAtMostTwentyPerHandOff) {
    LaunchLinkQueue single;
    single.receive(links(0, 25));
    EXPECT_EQ(single.pending(), links(0, 20));
    // Two hand-offs of 15 before launch are replayed as one: its first 20. After launch each
    // hand-off is routed at once, cut at 20.
    LaunchLinkQueue queue;
    queue.receive(links(0, 15));
    queue.receive(links(15, 15));
    std::vector<std::vector<std::string>> routed;
    queue.launchFinished([&](const std::vector<std::string>& batch) { routed.push_back(batch); });
    queue.receive(links(100, 25));
    queue.receive(links(200, 3));
    EXPECT_EQ(routed, (std::vector<std::vector<std::string>>{links(0, 20), links(100, 20), links(200, 3)}));
    EXPECT_TRUE(queue.pending().empty());
}

}  // namespace
}  // namespace quenlith
