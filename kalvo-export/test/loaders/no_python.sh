#!/bin/sh
# Stands in for a loader check when CMake found no python3.
if [ "$KALVO_REQUIRE_LOADERS" = 1 ]; then
  echo "FAIL python3 not found (KALVO_REQUIRE_LOADERS=1)"
  exit 1
fi
echo "SKIP python3 not found"
exit 77
