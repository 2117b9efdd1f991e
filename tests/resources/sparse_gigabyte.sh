#!/bin/sh
# Runs the 1 GiB sparse-file case of the resource tests, which is too slow for
# every test run, and prints its table of exit status, peak memory and time.
# Usage: tests/resources/sparse_gigabyte.sh [build directory]
set -e
build=${1:-build}
exec "$build/bin/resource_tests" --gtest_also_run_disabled_tests --gtest_filter='SparseGigabyte.*'
