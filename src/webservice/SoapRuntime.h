// The SOAP runtime: the context (`struct soap`) and its functions, for the
// callers that construct a context and for the client's own sources. The
// runtime library was built with these options, and the context's layout
// depends on them: every source that includes it must agree.
#pragma once

#if !defined(WITH_DOM) || !defined(WITH_IPV6)
#error "the SOAP runtime's options (WITH_DOM, WITH_IPV6) come with the webservice library"
#endif

#include <stdsoap2.h>
