# Offline renders must give the same bits on every x86-64 machine: no fused multiply-adds, no
# fast-math, no tuning for the build machine's processor.
add_compile_options (-ffp-contract=off -fno-fast-math)
