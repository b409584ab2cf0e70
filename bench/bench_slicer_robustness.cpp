// The cutter over many planes of every family on every closed test mesh, each cut checked in
// full (closed halves, volumes against an exact clip, caps against the projected area, positions
// finite and on their side). Too slow for the unit tests; run by hand:
//   build/bench/bench/bench_slicer_robustness [planes per mesh, default 100000] [mesh name] [all]
// Prints one line per mesh and family with the failed cuts and the open edges they left (and,
// with "all", every failed cut as it is found), and exits non-zero when any cut failed.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "../tests/engine/slicer/SliceChecks.h"

using namespace Engine;
using SliceChecks::Family;

int main(int argc, char** argv) {
    const long planes = argc > 1 ? std::atol(argv[1]) : 100000;
    const char* only = argc > 2 && std::strcmp(argv[2], "-") != 0 ? argv[2] : nullptr;
    const bool all = argc > 3 && std::strcmp(argv[3], "all") == 0;
    auto subjects = SliceChecks::ClosedMeshes();
    const int families = int(Family::Count) + 1; // the last one: re-cuts of a cut half
    struct Tally {
        long cuts = 0, failed = 0, openEdges = 0;
        std::string first;
    };
    std::vector<std::vector<Tally>> tally(subjects.size(), std::vector<Tally>(families));
    std::vector<std::thread> threads;
    std::mutex printLock;
    for (size_t si = 0; si < subjects.size(); ++si) {
        if (only && std::strcmp(only, subjects[si].name) != 0) continue;
        threads.emplace_back([&, si] {
            const auto& subject = subjects[si];
            MeshCutter cutter;
            const float eps = cutter.settings.epsilon;
            Mesh neg, pos, neg2, pos2;
            std::mt19937 rng(1234 + unsigned(si));
            for (long k = 0; k < planes; ++k) {
                const int f = int(k % families);
                const bool recut = f == int(Family::Count);
                const Mesh* in = &subject.mesh;
                Plane first;
                if (recut) {
                    first =
                        SliceChecks::MakePlane(Family(rng() % int(Family::Count)), subject.mesh, rng, eps);
                    if (cutter.Cut(subject.mesh, first, neg2, pos2) != CutOutcome::Cut) continue;
                    in = (rng() & 1) ? &neg2 : &pos2;
                }
                Family family = recut ? Family(rng() % int(Family::Count)) : Family(f);
                Plane plane = SliceChecks::MakePlane(family, *in, rng, eps);
                CutOutcome r = cutter.Cut(*in, plane, neg, pos);
                Tally& t = tally[si][f];
                if (r == CutOutcome::BadInput) {
                    ++t.failed;
                    if (t.first.empty()) t.first = cutter.error();
                    continue;
                }
                if (r != CutOutcome::Cut) continue;
                ++t.cuts;
                std::string fault = SliceChecks::CheckCut(*in, plane, neg, pos, eps, subject.checkWeld,
                                                          recut ? &first : nullptr);
                if (fault.empty()) continue;
                ++t.failed;
                t.openEdges += long(
                    SliceChecks::Edges(neg, subject.checkWeld, &plane, eps, recut ? &first : nullptr).open +
                    SliceChecks::Edges(pos, subject.checkWeld, &plane, eps, recut ? &first : nullptr).open);
                char buf[384];
                std::snprintf(buf, sizeof buf,
                              " (n=(%.9g, %.9g, %.9g) d=%.9g after n=(%.9g, %.9g, %.9g) d=%.9g %s)",
                              plane.normal.x, plane.normal.y, plane.normal.z, plane.distance, first.normal.x,
                              first.normal.y, first.normal.z, first.distance, in == &neg2 ? "neg" : "pos");
                if (t.first.empty()) t.first = fault + buf;
                if (all) {
                    std::lock_guard<std::mutex> g(printLock);
                    std::printf("FAIL %s, %s: %s%s\n", subject.name, SliceChecks::FamilyName(family),
                                fault.c_str(), buf);
                }
            }
            std::lock_guard<std::mutex> g(printLock);
            for (int f = 0; f < families; ++f) {
                const Tally& t = tally[si][f];
                std::printf("%-18s %-32s cuts %7ld  failed %5ld  open edges %6ld  %s\n", subject.name,
                            f == int(Family::Count) ? "re-cut of a cut half"
                                                    : SliceChecks::FamilyName(Family(f)),
                            t.cuts, t.failed, t.openEdges, t.first.c_str());
            }
            std::fflush(stdout);
        });
    }
    for (auto& t : threads)
        t.join();
    long failed = 0, open = 0, cuts = 0;
    for (auto& per : tally)
        for (auto& t : per) {
            failed += t.failed;
            open += t.openEdges;
            cuts += t.cuts;
        }
    std::printf("total: %ld cuts checked, %ld failed, %ld open edges\n", cuts, failed, open);
    return failed == 0 ? 0 : 1;
}
