// Puts the resource file made by the build into the image's ".vx_resources"
// section (not loaded at run time; read from the file by BResources).
asm(".pushsection .vx_resources, \"\", @progbits\n"
    ".incbin \"" VX_RESOURCE_FILE "\"\n"
    ".popsection\n");
