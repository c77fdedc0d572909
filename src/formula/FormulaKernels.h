// The loops of the formula language's window functions over float arrays.
// Each computes R[i] for i = first .. last from X, reading X only over the
// bars the function's definition names; sums and recurrences run in double.
#pragma once

// Loops that gain from wider vectors get a copy for processors with AVX2,
// chosen when the program loads; both compute the same (no fused multiply-add).
// Not under ThreadSanitizer: the loader runs the choice before its run-time
// is set up, and the instrumented chooser dies there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define FORMULA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define FORMULA_VECTOR_CLONES
#endif

namespace formula::kernels {

// The largest float not above 1e-6: for a float x, |x| <= kTinyFloat exactly
// when |x| <= 1e-6 in double, and x > kTinyFloat exactly when x > 1e-6.
extern const float kTinyFloat;

// scale * (X[i - n + 1] + ... + X[i]); X is read from first - n + 1 on.
void MovingSum(const float* X, float* R, int first, int last, int n, double scale);
// X[from] + ... + X[i] for i = from .. last.
void RunningSum(const float* X, float* R, int from, int last);
// Highest / lowest of X[i - n + 1] .. X[i].
void MovingMax(const float* X, float* R, int first, int last, int n);
void MovingMin(const float* X, float* R, int first, int last, int n);
// sqrt(|n * sum x^2 - (sum x)^2| / n / (n - 1)) over X[i - n + 1] .. X[i].
void MovingStd(const float* X, float* R, int first, int last, int n);
// R[i] = sqrt(R[i]).
void SqrtInPlace(float* R, int first, int last);
// Mean of |x - m| over X[i - n + 1] .. X[i], m being their mean.
void MovingAveDev(const float* X, float* R, int first, int last, int n);
// R[first] = y0, then R[i] = a * R[i - 1] + b * X[i], the previous value
// carried in double.
void Recurrence(const float* X, float* R, int first, int last, double y0, double a, double b);
// FALL's weighted mean; X's first bar is xFirst.
void Fall(const float* X, float* R, int xFirst, int first, int last, int n);
// Count of true bytes among C[i - n + 1] .. C[i] (n > 0), or from C[from]
// to C[i] (n = 0, first = from).
void MovingCount(const unsigned char* C, float* R, int from, int first, int last, int n);

}  // namespace formula::kernels
