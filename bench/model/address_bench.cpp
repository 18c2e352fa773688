// Address normalisation against a bare parse of the same strings: the ratio of the two is the
// cost of trimming, escaping, checking and rebuilding on top of the platform parser.

#include <benchmark/benchmark.h>

#include <glib.h>

#include <chrono>
#include <string>
#include <vector>

#include "model/address.hpp"
#include "model/uri_flags.hpp"

namespace {

// What people type into an address field and what pages hand over: bare domains, full
// addresses with queries, local servers, IPv6, international names, searches and junk.
const std::vector<std::string>& inputs() {
    static const std::vector<std::string> texts = {
        "example.com",
        "https://www.example.com/",
        "  news.ycombinator.com/item?id=123456  ",
        "https://github.com/user/repository/pull/42/files#diff-abc",
        "http://localhost:8080/admin",
        "localhost:3000",
        "[::1]:8080",
        "https://[2001:db8::1]/status",
        "bücher.de/straße",
        "https://例子.测试/路径?查询=值",
        "https://www.google.com/search?q=weather+berlin&hl=en&source=hp",
        "https://mail.google.com/mail/u/0/#inbox",
        "how to cook rice",
        "intranet",
        "ftp://files.example.com/pub",
        "https://user:secret@example.com/",
        "https://docs.example.com/guide/getting-started.html?ref=nav#install",
        "youtube.com/watch?v=dQw4w9WgXcQ&t=42s",
    };
    return texts;
}

// The same strings with "https://" put in front where they lack a scheme, as the parser sees them.
const std::vector<std::string>& preparedInputs() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> prepared;
        for (const auto& text : inputs())
            prepared.push_back(text.find("://") == std::string::npos ? "https://" + text : text);
        return prepared;
    }();
    return texts;
}

void bareParse() {
    for (const auto& text : preparedInputs()) {
        GUri* uri = g_uri_parse(text.c_str(), quenlith::kUriFlags, nullptr);
        benchmark::DoNotOptimize(uri);
        if (uri) g_uri_unref(uri);
    }
}

void normalizeAll() {
    for (const auto& text : inputs()) {
        auto address = quenlith::normalizedWebsiteURL(text);
        benchmark::DoNotOptimize(address);
    }
}

// The platform parser alone, with the same flags and strings.
void BM_BareParse(benchmark::State& state) {
    for (auto _ : state) bareParse();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs().size()));
}
BENCHMARK(BM_BareParse);

// Both in alternation, so the reported ratio compares them under the same conditions.
void BM_NormalizationToBareParseRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{}, normalized{};
    for (auto _ : state) {
        auto start = Clock::now();
        bareParse();
        auto middle = Clock::now();
        normalizeAll();
        auto end = Clock::now();
        bare += middle - start;
        normalized += end - middle;
    }
    state.counters["ratio"] =
        bare.count() > 0 ? static_cast<double>(normalized.count()) / static_cast<double>(bare.count()) : 0;
}
BENCHMARK(BM_NormalizationToBareParseRatio);

void BM_NormalizedWebsiteURL(benchmark::State& state) {
    for (auto _ : state) normalizeAll();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs().size()));
}
BENCHMARK(BM_NormalizedWebsiteURL);

void BM_IsCredentialFreeURL(benchmark::State& state) {
    std::vector<std::string> addresses;
    for (const auto& text : inputs())
        if (auto address = quenlith::normalizedWebsiteURL(text)) addresses.push_back(*address);
    for (auto _ : state) {
        for (const auto& address : addresses)
            benchmark::DoNotOptimize(quenlith::isCredentialFreeURL(address));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(addresses.size()));
}
BENCHMARK(BM_IsCredentialFreeURL);

}  // namespace
