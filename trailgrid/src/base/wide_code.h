// Runtime choice between the portable x86-64 code of the hot search loops
// and a copy built for x86-64-v3 (AVX2, BMI1/2, LZCNT, MOVBE), so that one
// binary serves every x86-64 machine. A loop is written once as an
// always-inline function; RunBestCode compiles the call twice, as plain
// code and as TRAILGRID_WIDE_TARGET code, and WideCodeEnabled() chooses.
//
// TRAILGRID_PORTABLE set to anything but "" or "0" in the environment forces
// the portable code, so that the tests also run it on a machine that has
// x86-64-v3. Other architectures, and compilers that cannot test the CPU for
// the whole level (clang before 17), build the portable code only.
#ifndef TRAILGRID_WIDE_CODE_H
#define TRAILGRID_WIDE_CODE_H

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TRAILGRID_HAS_WIDE_CODE 1
#define TRAILGRID_WIDE_TARGET [[gnu::target("arch=x86-64-v3")]]
#else
#define TRAILGRID_HAS_WIDE_CODE 0
#endif

// Whether wide code should run, given the TRAILGRID_PORTABLE setting (null
// when unset) and whether the CPU has x86-64-v3.
bool WideCodeWanted(const char* portableSetting, bool cpuHasLevel3);

// WideCodeWanted for this process, read once: false when no wide code is built.
bool WideCodeEnabled();

// The two copies of a loop. NB: loop's call operator must be always
// inline, so that the whole loop is compiled into each copy for its target.
template <class Loop>
[[gnu::noinline]] auto RunPortableCode(Loop& loop) {
    return loop();
}
#if TRAILGRID_HAS_WIDE_CODE
template <class Loop>
TRAILGRID_WIDE_TARGET [[gnu::noinline]] auto RunWideCode(Loop& loop) {
    return loop();
}
#endif

// Runs loop() in the copy chosen for this process.
template <class Loop>
auto RunBestCode(Loop&& loop) {
#if TRAILGRID_HAS_WIDE_CODE
    if (WideCodeEnabled()) return RunWideCode(loop);
#endif
    return RunPortableCode(loop);
}

#endif
