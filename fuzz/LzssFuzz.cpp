// The LZSS decoder of the version package: any bytes, decoded whole.
#include "FuzzTarget.h"
#include "data/LzssCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLzssCodec codec;
    std::unique_ptr<BYTE[]> out;
    UINT nOut = 0;
    const BOOL bOk = codec.Decompress(data, static_cast<UINT>(size), out, nOut);
    fuzz::FuzzCheck(bOk || (!out && nOut == 0), "a failed decode leaves no output");
    if (bOk && nOut > 0) {
        // Every byte of the output was written: reading it all is defined.
        unsigned sum = 0;
        for (UINT i = 0; i < nOut; ++i) sum += out[i];
        (void)sum;
    }
    return 0;
}
