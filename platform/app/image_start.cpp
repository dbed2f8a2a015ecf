// Entry point of an image started as a program. The dynamic loader maps the
// image as the main program and jumps here; we hand over to the C library's
// start routine exactly as an ordinary program's start code would, so that
// the image's constructors run and main() gets argc and argv.

extern "C" {
int main(int argc, char** argv);
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtld_fini)(void), void* stack_end);

// The loader looks for the interpreter in this section; it makes the shared
// object directly executable.
__attribute__((section(".interp"), used)) const char vx_program_interpreter[] = VX_PROGRAM_INTERPRETER;

__attribute__((visibility("hidden"))) int vx_image_main(int argc, char** argv, char**) {
    return main(argc, argv);
}
}

#if defined(__x86_64__)
asm(R"(
    .text
    .globl vx_image_start
    .hidden vx_image_start
    .type vx_image_start, @function
vx_image_start:
    xorl %ebp, %ebp
    movq %rdx, %r9
    popq %rsi
    movq %rsp, %rdx
    andq $-16, %rsp
    pushq %rax
    pushq %rsp
    xorl %r8d, %r8d
    xorl %ecx, %ecx
    leaq vx_image_main(%rip), %rdi
    call *__libc_start_main@GOTPCREL(%rip)
    hlt
    .size vx_image_start, .-vx_image_start
)");
#elif defined(__aarch64__)
asm(R"(
    .text
    .globl vx_image_start
    .hidden vx_image_start
    .type vx_image_start, %function
vx_image_start:
    mov x29, #0
    mov x30, #0
    mov x5, x0
    ldr x1, [sp]
    add x2, sp, #8
    mov x6, sp
    mov x3, #0
    mov x4, #0
    adrp x0, vx_image_main
    add x0, x0, :lo12:vx_image_main
    bl __libc_start_main
    brk #0
    .size vx_image_start, .-vx_image_start
)");
#else
#error "no program entry for this architecture"
#endif
