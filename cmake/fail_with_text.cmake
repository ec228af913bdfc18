# cmake -Dtext=... -P fail_with_text.cmake: prints the text and fails.
message(FATAL_ERROR "${text}")
