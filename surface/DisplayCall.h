// Makes one display call under the surface's retry policy: repeated while CheckDisplayResult
// answers retry; an unrecoverable result raises from inside CheckDisplayResult with this line.
#pragma once

#define KIVO_DISPLAY_CALL(call)                                  \
    do {                                                         \
        ::kivo::platform::HRESULT kivoResult_;                   \
        while (::kivo::platform::Failed(kivoResult_ = (call)) && \
               CheckDisplayResult(kivoResult_, __LINE__)) {      \
        }                                                        \
    } while (0)
