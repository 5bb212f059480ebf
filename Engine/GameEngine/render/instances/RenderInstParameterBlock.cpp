/*
 * Builds the shared empty block on first use and keeps it.
 */
#include "render/instances/RenderInstParameterBlock.h"

RenderInstParameterBlock& RenderInstParameterBlock::GetEmpty()
{
    static RenderInstParameterBlock sEmpty;
    return sEmpty;
}
